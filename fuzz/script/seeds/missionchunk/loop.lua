function OnUpdate() while true do end end
Game.CreateCoroutine(function() while true do Game.WaitFrame() end end)
