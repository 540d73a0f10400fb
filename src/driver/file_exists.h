// The existence test of the dialogue: true when a file of that name opens for
// reading and is not a folder.  It never stops the run and leaves nothing
// open.  The empty name stands for standard input, which always opens.
#pragma once

#include "platform/files.h"

bool FileExists(const FileOperations& files, const char* name);
