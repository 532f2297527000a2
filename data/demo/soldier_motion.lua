-- The soldiers' motion script of the campaign missions (items 27 to 30 of their packages, one for
-- each motion-script type): the soldier's script states. The soldier's state variables count what
-- its motions did: variable 0 the action motions begun, variable 1 those that played to their end.
State_Init = {
  OnBeginState = function(h)
    h:SetTransition(-88, State_Act)
  end,
}

State_Act = {
  OnBeginState = function(h)
    h:SetStateVariable(0, h:GetStateVariable(0) + 1)
  end,
  OnMotionFinished = function(h)
    h:SetStateVariable(1, h:GetStateVariable(1) + 1)
  end,
}
