-- The mission script of campaign mission 1 (item 16 of its package): the first objective's start
-- turns the object-destroyed events on; the enemy fighter's destruction by the player sets the
-- flag "cleared", whose phase rule clears the mission.
objectives_started = 0
enemies_destroyed = 0

function OnObjectives01Start()
  objectives_started = objectives_started + 1
  Tutorial.SetOnObjDestroyedEventEnableFlag(true)
end

function OnObjDestroyedEvent(object, attacker)
  enemies_destroyed = enemies_destroyed + 1
  Game.SetMissionFlag("cleared", 1)
end
