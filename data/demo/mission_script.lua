-- The mission script of campaign mission 1 (item 16 of its package): the first objective's start
-- turns the object-destroyed events on; once the player has destroyed as many enemies as the
-- mission places (enemies: the fighter; a copy of the data with more enemies sets its own count),
-- the flag "cleared" is set, whose phase rule clears the mission.
enemies = 1
objectives_started = 0
enemies_destroyed = 0

function OnObjectives01Start()
  objectives_started = objectives_started + 1
  Tutorial.SetOnObjDestroyedEventEnableFlag(true)
end

function OnObjDestroyedEvent(object, attacker)
  enemies_destroyed = enemies_destroyed + 1
  if enemies_destroyed >= enemies then
    Game.SetMissionFlag("cleared", 1)
  end
end
