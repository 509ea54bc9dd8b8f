/*
 * Checks the name given to a kept earlier copy, built from the file name, a fixed time and the
 * attempt number.
 */
#include "documents/earlier_copy.h"

#include <gtest/gtest.h>

namespace {

std::tm Moment()
{
    std::tm moment{};
    // tm_year counts from 1900 and tm_mon from 0, so 11 is December. The single-digit time below
    // shows the padding: 09.05.07.
    moment.tm_year = 2026 - 1900;
    moment.tm_mon = 11;
    moment.tm_mday = 18;
    moment.tm_hour = 9;
    moment.tm_min = 5;
    moment.tm_sec = 7;
    return moment;
}

TEST(EarlierCopyName, KeepsStemAndExtensionAndNamesTheTime)
{
    struct Case {
        std::string_view file;
        int attempt;
        std::string_view expected;
    };
    // The first attempt carries no number, the second adds ", 2". Only the last dot starts the
    // extension.
    const Case cases[] = {
        {"Приказ.doc", 1, "Приказ (прежняя копия от 2026-12-18 09.05.07).doc"},
        {"Приказ.doc", 2, "Приказ (прежняя копия от 2026-12-18 09.05.07, 2).doc"},
        {"Пояснит.записка.doc", 1, "Пояснит.записка (прежняя копия от 2026-12-18 09.05.07).doc"},
        {"Рабочий план счетов.docx", 1,
         "Рабочий план счетов (прежняя копия от 2026-12-18 09.05.07).docx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EarlierCopyName(c.file, Moment(), c.attempt), c.expected);
}

} // namespace
