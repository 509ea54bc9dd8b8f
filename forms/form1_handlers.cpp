/*
 * Maps each catalogue entry to a closure that delivers it, under the key HandlerOf makes.
 */
#include "forms/form1_handlers.h"

#include "documents/catalog.h"
#include "documents/delivery.h"

namespace forms {
namespace {

std::string HandlerOf(const TDocumentEntry& entry)
{
    return std::string(entry.button) + "Click";
}

} // namespace

Handlers Form1Handlers(const std::function<platform::OwnerWindow()>& owner)
{
    Handlers handlers;
    // A handler refers to its entry, which must outlive it, but copies `owner` and calls it on
    // each run.
    for (const TDocumentEntry& entry : DocumentCatalog::All())
        handlers.emplace(HandlerOf(entry), [&entry, owner] { DeliverDocument(entry, owner()); });
    return handlers;
}

} // namespace forms
