Game.Include('fuzzinc.lua') Game.Include('../x.lua') Game.Include('a:b') Game.Include(string.rep('a', 300))
Game.Include(5) Game.CreateCoroutine({}) Game.SetNodeConnection('a', 'b', 'c')
function OnInit() assert(IncludedHelper({}) == 'table') end
