#pragma once

#include "documents/catalog.h"
#include "platform/shell.h"

// Asks for the document folder; a folder that exists already or cannot be made is
// passed over in silence.
void EnsureDocumentFolder();

// Writes the entry's document into the document folder and asks the desktop to open
// it. Throws EResNotFound, EFCreateError or EWriteError; catches nothing.
void DeliverDocument(const TDocumentEntry& entry, platform::OwnerWindow owner);
