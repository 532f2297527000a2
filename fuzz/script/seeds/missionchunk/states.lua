s1 = {} s2 = {}
Game.SetObjectivesTable(1, s1) Game.SetObjectivesTable(2, s2)
function s1.OnBeginState(t) h = Game.CreateHuman() Game.CreateCoroutine(function(t) Game.WaitTime(0.1) Game.ChangeState(s2) end, t) end
function s2.OnEndState(t) x = 1 end
function OnInit() Game.ChangeState(s1) end
function OnUpdate() n = (n or 0) + 1 end
