// What the rewards, the skills and team play read of the running game: the session, the slots'
// objects and the senders of their records, installed for a mission and removed after it.
#pragma once

void InstallRewardHooks(bool bOn);
