-- The mission script of campaign mission 1 (item 16 of its package): the first objective's start
-- turns the object-destroyed events on, starts the danger scene and sets one objectives update for
-- each enemy the mission places (the flag "enemies_down" counts the player's kills); once the
-- player has destroyed them all (enemies: the fighter; a copy of the data with more enemies sets
-- its own count), the flag "cleared" is set, whose phase rule clears the mission. The player's
-- first kill earns the demo's achievement 1 and the clear achievement 2, the first mission cleared.
enemies = 1
objectives_started = 0
enemies_destroyed = 0

-- The danger scene: once the player has flown 400 m towards the bandit the music turns to the
-- danger music (the flag "00_flag_BGM_change_01" at 1; the sound takes it from the next bar).
function DangerScene()
  local player = Game.GetPlayer()
  while player ~= nil and player:GetPositionZ() < 400 do
    Game.WaitTime(0.25)
  end
  Game.SetMissionFlag("00_flag_BGM_change_01", 1)
end

function OnObjectives01Start()
  objectives_started = objectives_started + 1
  Tutorial.SetOnObjDestroyedEventEnableFlag(true)
  for n = 1, enemies do
    Game.AppendObjectivesUpdateInfo("enemies_down", n, n)
  end
  Game.CreateCoroutine(DangerScene)
end

-- Only an enemy the player destroyed counts: not the player itself, nor a kill by another.
function OnObjDestroyedEvent(object, attacker)
  local player = Game.GetPlayer()
  if player == nil or object == nil or attacker == nil or object:IsSame(player) or not attacker:IsSame(player) then
    return
  end
  enemies_destroyed = enemies_destroyed + 1
  Game.UnlockAchievement(1)
  Game.SetMissionFlag("enemies_down", enemies_destroyed)
  if enemies_destroyed >= enemies then
    Game.SetMissionFlag("cleared", 1)
    Game.UnlockAchievement(2)
  end
end
