-- The mission script of campaign mission 2, the strike (item 16 of its package). Objective 1 takes
-- off from the runway and strikes: a coroutine per target group (the column's lead vehicle and
-- the SAM site, the helicopter pair) waits for the tree's destroyed flags and reports it on the
-- radio; once both groups are down the stage flag moves the mission to objective 2, whose start
-- takes the checkpoint. Objective 2's coroutine waits until the player reaches the rally point, 40 km south.
groups_down = 0

-- The script nodes of the ground units, each opened under its unit's name (the tree's name
-- lines): a route search for the column starts from the column's own node, not from the SAM
-- site's nearer one; the airfield's gate belongs to no unit, so every unit's search may start there.
Game.BeginUnitNode("column")
Game.SetNode("column_road", 0, 0, 3000, 0)
Game.EndUnitNode()
Game.BeginUnitNode("sam_site")
Game.SetNode("sam_pit", 0, 0, 5100, 0)
Game.EndUnitNode()
Game.SetNode("airfield_gate", 120, 0, -1900, 0)

function TakeOff()
  -- The runway: 50 m wide, 2 km long, south of the start; the take-off begins at its north end.
  Game.SetRunwayInfo(-25, -2500, 25, -2500, 25, -500, -25, -500, 0)
  Game.SetTakeoffInfo(0, -2400, 0, 100)
  Game.StartTakeoff()
end

function GroupDown()
  groups_down = groups_down + 1
  if groups_down == 2 then
    Game.WaitTime(1.0)
    Game.SetMissionFlag("stage1", 1)
  end
end

-- A coroutine's body that waits for each of a target group's destroyed flags, then plays the
-- group's radio line.
function GroupWatch(flags, line)
  return function()
    for _, flag in ipairs(flags) do
      Game.WaitMissionFlag(flag, 1)
    end
    Game.PlayRadio(line)
    GroupDown()
  end
end

function OnObjectives01Start()
  Radio.SetPlayerTalkerName("Player")
  -- The column's members roam within 40 m of it (the unit found by its name).
  Game.SetUnitRoamingAreaSize("column", 40)
  TakeOff()
  -- The objectives updates the HUD banner announces (the objectives-update table's records), with
  -- the mission-update sound.
  Game.SetMissionUpdateSound(true)
  Game.AppendObjectivesUpdateInfo("sam_site", 1, 11)
  Game.AppendObjectivesUpdateInfo("heli_b", 1, 12)
  -- The target area the bombers are escorted into: 6 km wide, 20 km deep over the targets.
  Game.AddEventArea(1, 0, 13000, 6000, 20000, 0, 1)
  Game.CreateCoroutine(GroupWatch({"column", "sam_site"}, "strike_radio_ground"))
  Game.CreateCoroutine(GroupWatch({"heli_a", "heli_b"}, "strike_radio_helis"))
end

-- The rally point: within 3 km of (0, 40000).
function Rally()
  local player = Game.GetPlayer()
  while player ~= nil and math.abs(player:GetPositionZ() - 40000) > 3000 do
    Game.WaitTime(0.5)
  end
  Game.SetMissionFlag("rally", 1)
  Game.PlayRadio("strike_radio_rally")
  Game.SetMissionFlag("cleared", 1)
  -- The campaign's last mission cleared: the demo's achievement 3.
  Game.UnlockAchievement(3)
end

function OnObjectives02Start()
  Game.ClearEventArea()
  Game.AddEventArea(2, 0, 40000, 6000, 6000, 0, 2)
  Game.CreateCoroutine(Rally)
end

-- The landing: a run along the landing approach puts the player on the runway, and the touch-down
-- clears the mission as the rally point does.
function OnLandingTouchDown()
  Game.SetMissionFlag("cleared", 1)
end
