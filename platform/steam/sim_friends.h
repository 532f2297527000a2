// Test control of the Steam stand-in's avatars and friend notices. Game code never includes this.
#pragma once
#include <cstdint>
#include <vector>

namespace steamsim {
// Drops every avatar, pending user information and counter.
void ResetAvatars();
// The user's avatar images (RGBA rows, width * height * 4 bytes each; an empty vector: none).
// Sizes are the images' own: tests give sizes that do not match the textures too.
void SetAvatars(uint64_t uUser, uint32_t uMediumSize, const std::vector<uint8_t>& medium, uint32_t uSmallSize,
                const std::vector<uint8_t>& small);
// RequestUserInformation answers true for the user the next nCalls times (-1: always, a user
// whose information never arrives).
void SetUserInformationPending(uint64_t uUser, int nCalls);
// The next GetImageRGBA calls fail while set.
void SetImageCopyFails(bool bFails);
int RequestUserInformationCalls();
int AvatarCalls();
int ImageCopyCalls();
// The platform's notices, queued for the current user: a join request (333) and a persona state
// change (304).
void PostJoinRequest(uint64_t uLobby, uint64_t uFriend);
void PostPersonaChange(uint64_t uUser, int nFlags);
}  // namespace steamsim
