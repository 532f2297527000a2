-- Appended to a copy of the demo mission script: hostile work, each case in a coroutine of its
-- own that waits for its turn (a fifth of a second apart, from the mission's second second), so
-- every case meets the running game in a frame of its own. Each ends as a script error; the
-- mission plays on.
-- A table of n entries f(i), filled 50,000 a frame.
function Filled(n, f)
  local t = {}
  for i = 1, n do
    t[i] = f(i)
    if i % 50000 == 0 then Game.WaitTime(0.02) end
  end
  return t
end

local cases = {
  -- C work of library calls
  function() local s = ('('):rep(200000) while true do string.find(s, '%b()') end end,
  function() local s = ('('):rep(1000) while true do s:gsub('%b()', '') end end,
  function() local s = ('1'):rep(4 * 2^20) while true do local x = s + 0 end end,
  function() local s = ('1'):rep(1000) while true do local x = s + 0 end end,
  function() local s = ('1'):rep(4 * 2^20) while true do local x = tonumber(s) end end,
  function() local t = {} for i = 1, 2e4 do t[i] = i end while true do table.foreach(t, math.randomseed) end end,
  function() local t = {} for i = 1, 2e4 do t[i] = i end while true do table.foreachi(t, math.randomseed) end end,
  function() collectgarbage('setpause', 0) collectgarbage('setstepmul', 1e9) while true do local t = {} end end,
  function() while true do collectgarbage('step', 1e9) end end,
  function() local t = {} for i = 1, 1e8 do t[i] = 'k' .. i end end,
  function() local a = ('x'):rep(4 * 2^20) local b = ('x'):rep(4 * 2^20 - 1) .. 'y' while true do local c = a < b end end,
  -- objects built at the heap's cap
  function()
    Keep = {}
    local x = ('x'):rep(2^18 - 64)
    while pcall(function() Keep[#Keep + 1] = x .. #Keep end) do end
    while pcall(function() Keep[#Keep + 1] = #Keep .. '' end) do end
    for i = 1, 1000 do pcall(Game.ObjectIF) pcall(Game.LatestDamageInfo) end
    Keep = nil
    error('constructions at the cap')
  end,
  -- the sandbox's earlier cases
  function() while true do end end,
  function() while true do pcall(function() while true do end end) end end,
  function() local function f() return f() end f() end,
  function() string.find(('a'):rep(20000), '.-.-.-.-b') end,
  function() for w in ('a'):rep(20000):gmatch('(a*)(a*)(a*)b') do end end,
  function() local s = ('a'):rep(200000) for i = 1, 1e6 do string.find(s, 'b', 1, true) end end,
  function() local s = ('x'):rep(1024):rep(16 * 1024) local t = s .. s .. s end,
  function() local x = ('x'):rep(2^18) local t = {} for i = 1, 1e8 do t[#t + 1] = x .. i end end,
  function() for i = 1, 1e9 do local s = (''):rep(1e15) end end,
  function() local s = ('x'):rep(1024):rep(8 * 1024) while true do local u = s:upper() end end,
  function() local t = {} for i = 1, 3e5 do t[i] = i end while true do table.insert(t, 1, 0) table.remove(t, 1) end end,
  function() local s = ('-'):rep(1024):rep(1024) while true do loadstring(s) end end,
  -- priced as they go: sorts and joins that the budget ends inside one call (their tables are
  -- filled over several frames first)
  function() local t = Filled(5e5, function(i) return 5e5 - i end) table.sort(t) end,
  function()
    local n = 2e4 local t, val = {}, {} local gas, solid, candidate = n + 1, 0, 0
    for i = 1, n do t[i] = i val[i] = gas end
    table.sort(t, function(x, y)
      if val[x] == gas and val[y] == gas then if x == candidate then solid = solid + 1 val[x] = solid else solid = solid + 1 val[y] = solid end end
      if val[x] == gas then candidate = x elseif val[y] == gas then candidate = y end
      return val[x] < val[y] end)
  end,
  function() local t = Filled(6e5, function(i) return i + 0.5 end) local s = table.concat(t) end,
  function() local t = Filled(1e5, function(i) return ('x'):rep(100) end) local s = table.concat(t, ('y'):rep(100)) end,
  -- computed names handed to the natives that take names: each table they reach keeps at most
  -- its own bound of them, so the loop grows nothing until the budget ends it
  function()
    for i = 1, 1e9 do
      local n = 'talker ' .. i
      Radio.ShiftTalker(n, 1) Radio.NotifyRadioStop(n) Radio.NotifyRadioClear(n)
      Game.SetNodeConnection(n, 'node ' .. i, 'node ' .. -i)
    end
  end,
  -- end of the priced cases
}
HostileCases = #cases
for i, f in ipairs(cases) do
  Game.CreateCoroutine(function()
    Game.WaitTime(1 + 0.2 * i)
    print('hostile case ' .. i)
    f()
  end)
end
