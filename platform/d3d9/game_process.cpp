// Linked into the game's executable only: the Direct3D stand-in keeps no in-process call log
// there (the ORV_D3D_CALL_LOG file still gets every call when it is set).
extern "C" bool d3d9sim_KeepsCallLog() { return false; }
