#pragma once

#include "documents/catalog.h"
#include "platform/shell.h"

#include <string>

// Asks for the document folder; a folder that exists already or cannot be made is
// passed over in silence.
void EnsureDocumentFolder();

// Writes the entry's document into the document folder and returns its path. A copy
// there that differs from the document is kept under a name of its own. Throws
// EResNotFound, EFCreateError or EWriteError.
std::string SaveDocument(const TDocumentEntry& entry);

// Saves the entry's document and asks the desktop to open it. Throws what SaveDocument
// throws, and EFOpenError when the desktop's launcher cannot be started; catches nothing.
void DeliverDocument(const TDocumentEntry& entry, platform::OwnerWindow owner);
