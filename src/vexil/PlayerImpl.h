// Internal steps of the player library shared by the library instance and the players.
#pragma once
#include <cstdint>

namespace vexil {

class Movie;
class Player;
class System;
struct MovieData;

// A player handle with its state (root sprite made when the movie is loaded), not listed; the
// movie counts it. Null for a null movie or when memory ran out.
Player* NewPlayer(System* pLibrary, Movie* pMovie, uint32_t nUserValue);
// Removes the tree, runs the queue once for the unload handlers, disposes and frees the state.
void TearDownPlayer(Player* pPlayer);
// Interns the movie's strings and tells the stream owner of its images and sounds.
void PrepareMovie(Movie* pMovie);
// Tells the stream owner the records are gone (when loaded) and destroys the data.
void FreeMovieData(Movie* pMovie);
// A record of use count 1 linked both ways with the data (prepared when loaded); named
// "__nourl:" and the instance's next serial without a name. Null when memory ran out.
Movie* MakeMovieRecord(System* pLibrary, MovieData* pData, const char* pName, uint32_t nUserValue);

}  // namespace vexil
