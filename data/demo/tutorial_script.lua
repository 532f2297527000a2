-- The mission script of the demo's tutorial mission (item 16 of its package): the first
-- objective's start begins the target tutorial's step machine; each of its events is kept in the
-- flag "tutorial_step" (1 more than the event's number); its fourth event (the soldier stayed
-- within 1.5 km of the player for 10 s) clears the mission.
function OnObjectives01Start()
  Tutorial.BeginMs08_3()
end

function OnAsmEvent(n)
  Game.SetMissionFlag("tutorial_step", n + 1)
  if n == 3 then
    Game.SetMissionFlag("cleared", 1)
  end
end
