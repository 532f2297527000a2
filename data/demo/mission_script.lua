-- The mission script of campaign mission 1 (item 16 of its package): it counts the starts of
-- the first objective; the flag rule of the mission data clears the mission.
objectives_started = 0

function OnObjectives01Start()
  objectives_started = objectives_started + 1
end
