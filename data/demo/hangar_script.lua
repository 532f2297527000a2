-- The demo hangar's script (item 4 of the hangar package): the hangar framework runs it when the
-- hangar's objects are there and calls "OnInit"; the cinema's cuts reach "OnCutJump".
hangar_inits = 0
hangar_cut = -1

function OnInit()
  hangar_inits = hangar_inits + 1
end

function OnCutJump(cut)
  hangar_cut = cut
end
