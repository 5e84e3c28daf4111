#pragma once
// Whole-file reads and durable whole-file writes for the local data of the app: the platform's
// one reader and one writer (platform/core/file_io.h), under the names this layer uses.

#include "platform/core/file_io.h"

namespace Taleweave::Common {

using Platform::Durability;
using Platform::FileStamp;
using Platform::Links;
using Platform::MoveIntoPlace;
using Platform::ReadFileIfPresent;
using Platform::ReadWholeFile;
using Platform::ReplaceFileAtomically;
using Platform::StampOf;
using Platform::SyncDirectory;
using Platform::WaitForWriteback;
using Platform::WriteNewFile;
using Platform::WriteWholeFileDurable;

}  // namespace Taleweave::Common
