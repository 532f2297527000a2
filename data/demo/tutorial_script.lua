-- The mission script of the demo's tutorial mission (item 16 of its package): the first
-- objective's start begins the target tutorial's step machine; each of its events is kept in the
-- flag "tutorial_step" (1 more than the event's number); its fourth event (the soldier stayed
-- within 1.5 km of the player for 10 s) clears the mission. A second soldier, made at the post
-- beside the first at the same start, salutes once (its motion library's "salute") while the
-- coroutine waits for the salute to end; its motion script counts the salute in the soldier's
-- state variables.
Game.SetNode("soldier_post", 40, 0, 2500, 90)
-- The route nodes of the trainee's order: its own mark, opened under its unit's name, 15 m short
-- of its order's point, and the player unit's mark on that point; the trainee's order walks it to
-- the node nearest to the point among those its unit's name allows: its own mark.
Game.BeginUnitNode("trainee")
Game.SetNode("trainee_mark", 0, 0, 2475, 0)
Game.EndUnitNode()
Game.BeginUnitNode("player")
Game.SetNode("apron_mark", 0, 0, 2460, 0)
Game.EndUnitNode()

function SoldierSalute()
  local soldier = Game.CreateHuman()
  if soldier == nil then
    return
  end
  soldier:SetModel(1)
  soldier:Locate("soldier_post")
  soldier:SetActMotion("salute", 1.0, false, true)
  soldier:WaitMotion(1.0)
end

function OnObjectives01Start()
  Tutorial.BeginMs08_3()
  Game.CreateCoroutine(SoldierSalute)
end

function OnAsmEvent(n)
  Game.SetMissionFlag("tutorial_step", n + 1)
  if n == 3 then
    Game.SetMissionFlag("cleared", 1)
  end
end
