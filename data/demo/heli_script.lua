-- The mission script of the demo's helicopter mission (item 16 of its package): the player hovers
-- on the hillside under the SAM site's fire; the script has nothing to drive.
function OnObjectives01Start()
end
