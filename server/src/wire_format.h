// Reading the bodies the app sends and writing the replies it reads. Every member is checked for
// its type; anything unexpected becomes a 1001 refusal, never a crash.
#pragma once

#include "sync_store.h"

#include <string>

namespace kelmora::server {

// Deepest nesting a valid body needs is 3; this leaves room without letting a body nest deeply.
inline constexpr int kMaxJsonDepth = 16;

[[nodiscard]] DeviceRegistration parseRegistration(const std::string &body);
[[nodiscard]] SyncChanges parseSyncChanges(const std::string &body);

[[nodiscard]] std::string writeSyncReply(const SyncResult &result);
[[nodiscard]] std::string writeSetupInfo(const Account &account);
[[nodiscard]] std::string writeError(int code, const std::string &message);

} // namespace kelmora::server
