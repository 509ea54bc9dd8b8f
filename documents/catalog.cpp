#include "documents/catalog.h"

#include "platform/document_folder.h"

#include <algorithm>
#include <array>

namespace {

using enum TDocumentFormat;

constexpr std::array<TDocumentEntry, 18> kEntries{{
    {"Button1", "DOC1", "Глоссарий к МСФО (приложение).doc", dfWordBinary, 253952},
    {"Button5", "DOC2", "МСФО для малого и среднего бизнеса.doc", dfWordBinary, 1310720},
    {"Button6", "DOC3", "МСФО для МСБ.doc", dfWordBinary, 1403392},
    {"Button71", "DOC4", "НСФО 2.doc", dfWordBinary, 1103360},
    {"Button2", "DOC5", "Первичные докум.doc", dfWordBinary, 1103872},
    {"Button4", "DOC6", "Пример уч.политики по МСФО для МСБ (общая часть).doc", dfWordBinary,
     43520},
    {"Button7", "DOC7", "Пример уч.политики по МСФО для МСБ (орг.часть).doc", dfWordBinary, 78848},
    {"Button38", "DOC8", "Рабочий план счетов.docx", dfWordOpenXml, 47603},
    {"Button39", "DOC9", "Уч.политика по МСФО для МСБ (Метод.раздел).doc", dfWordBinary, 390144},
    {"Button21", "DOC10", "Отчет о движении денег.xls", dfExcelBinary, 47616},
    {"Button8", "DOC11", "Отчет о совок.прибыли.xls", dfExcelBinary, 41472},
    {"Button9", "DOC12", "Отчет о финансовом положении.xls", dfExcelBinary, 37888},
    {"Button3", "DOC13", "Отчет об изменен.в собств.капитале.xls", dfExcelBinary, 26624},
    {"Button14", "DOC14", "Разъяснения.doc", dfWordBinary, 35840},
    {"Button26", "DOC15", "Мероприятия.doc", dfWordBinary, 34816},
    {"Button27", "DOC16", "Пояснит.записка.doc", dfWordBinary, 165376},
    {"Button28", "DOC17", "Приказ.doc", dfWordBinary, 28160},
    {"Button29", "DOC18", "Таблицы.xls", dfExcelBinary, 32768},
}};

} // namespace

namespace DocumentCatalog {

std::span<const TDocumentEntry> All()
{
    return kEntries;
}

const TDocumentEntry* FindByButton(std::string_view button)
{
    const auto found = std::ranges::find(kEntries, button, &TDocumentEntry::button);
    return found == kEntries.end() ? nullptr : &*found;
}

std::string PathOf(const TDocumentEntry& entry)
{
    std::string path = DocumentFolder();
    path += platform::kPathSeparator;
    path += entry.fileName;
    return path;
}

} // namespace DocumentCatalog

std::string DocumentFolder()
{
    return platform::DocumentFolder();
}
