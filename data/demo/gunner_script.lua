-- The mission script of the gunner-seat mission (item 16 of its package): the start plays the
-- gunner scene's first section; once its sequence has played to its end the mission clears a
-- second later.
sequence_finished = 0

function OnStart()
  Game.PlaySequencer(1)
end

function OnCheckPointRetry()
  Game.PlaySequencer(1)
end

function OnSequenceFinished()
  sequence_finished = sequence_finished + 1
  Game.GameClear(1.0)
end
