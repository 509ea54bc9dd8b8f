"""Checks of a built workbook against LibreOffice's recalculation of it: every cell holds the
result its formula computes (what a reader that does not recalculate shows), formulas are
locked on protected sheets while the shaded input cells stay open, every row is tall enough
for its wrapped labels, and the transformation tables carry test figures to the summary in
balance, rows the user inserts included, while an entry that does not balance, is split, lands
on an unknown line or a line number typed as text, or a reclassification that changes profit
or equity, fails the check of every sheet that sums over it."""

import pathlib
from dataclasses import dataclass, field, replace

import xlrd
from com.sun.star.sheet.ValidationType import ANY
from com.sun.star.table.CellContentType import FORMULA

from .calc import Calc, used_area
from .catalog import Document
from .checks import CheckError

INPUT_COLOR = 0xFFF9D6  # the light yellow of every cell the user fills in
_SHOWN_DIFFERENCES = 5


def _trimmed(rows) -> list[list]:
    """Rows without trailing empty cells and trailing empty rows, so that two readers that
    disagree only on the extent of the used area compare equal."""
    result = [list(row) for row in rows]
    for row in result:
        while row and row[-1] == "":
            row.pop()
    while result and not result[-1]:
        result.pop()
    return result


def _stored(path: pathlib.Path) -> dict[str, list[list]]:
    book = xlrd.open_workbook(str(path), on_demand=True)
    try:
        return {
            sheet.name: _trimmed(sheet.row_values(row) for row in range(sheet.nrows))
            for sheet in book.sheets()
        }
    finally:
        book.release_resources()


def _cell_name(row: int, column: int) -> str:
    return f"{chr(ord('A') + column)}{row + 1}"


def check_stored_results(document: Document, path: pathlib.Path, calc: Calc) -> None:
    stored = _stored(path)
    with calc.open(path) as book:
        sheets = book.Sheets
        computed = {
            name: _trimmed(used_area(sheets.getByName(name)).getDataArray())
            for name in sheets.ElementNames
        }
        _check_protection(document, sheets)
    if list(stored) != list(computed):
        raise CheckError(
            f"{document.name}: sheets {list(stored)}, LibreOffice reads {list(computed)}"
        )
    differences = []
    for name, rows in computed.items():
        height = max(len(rows), len(stored[name]))
        for r in range(height):
            mine = rows[r] if r < len(rows) else []
            theirs = stored[name][r] if r < len(stored[name]) else []
            for c in range(max(len(mine), len(theirs))):
                value = mine[c] if c < len(mine) else ""
                kept = theirs[c] if c < len(theirs) else ""
                if value != kept:
                    where = f"{name}!{_cell_name(r, c)}"
                    differences.append(f"{where} stores {kept!r}, computes {value!r}")
    if differences:
        shown = "; ".join(differences[:_SHOWN_DIFFERENCES])
        raise CheckError(f"{document.name}: {len(differences)} stored results differ: {shown}")


def _check_protection(document: Document, sheets) -> None:
    faults = []
    for name in sheets.ElementNames:
        sheet = sheets.getByName(name)
        if not sheet.isProtected():
            faults.append(f"sheet {name} is not protected")
        area = used_area(sheet)
        address = area.getRangeAddress()
        for r in range(address.EndRow + 1):
            for c in range(address.EndColumn + 1):
                cell = sheet.getCellByPosition(c, r)
                locked = cell.CellProtection.IsLocked
                if cell.getType() == FORMULA and not locked:
                    faults.append(f"{name}!{_cell_name(r, c)} is a formula left unlocked")
                elif cell.CellBackColor == INPUT_COLOR and locked:
                    faults.append(f"{name}!{_cell_name(r, c)} is an input cell left locked")
                # Calc reads a rule it cannot parse as "any value", keeping its message: the
                # cell then takes whatever is typed while the sheet seems to check it.
                validation = cell.Validation
                if validation.Type == ANY and validation.ShowErrorMessage:
                    faults.append(f"{name}!{_cell_name(r, c)} has a validation without its rule")
    if faults:
        raise CheckError(f"{document.name}: {'; '.join(faults[:_SHOWN_DIFFERENCES])}")


# Calc's optimal height adds cell margins that a one-line row of 0.45 cm does without; a row
# short by more than this (1/100 mm, about half a line of 10 pt text) prints a line cut off.
_HEIGHT_TOLERANCE = 200


def check_label_heights(document: Document, path: pathlib.Path, calc: Calc) -> None:
    """Every row is as tall as LibreOffice finds its wrapped text needs, so that each label
    prints whole: a row's height is compared with the optimal height Calc sets for it."""
    faults = []
    with calc.open(path) as book:
        for name in book.Sheets.ElementNames:
            sheet = book.Sheets.getByName(name)
            sheet.unprotect("")  # the book is closed unsaved
            rows = sheet.Rows
            for r in range(used_area(sheet).getRangeAddress().EndRow + 1):
                row = rows.getByIndex(r)
                height = row.Height
                row.OptimalHeight = True
                if row.Height > height + _HEIGHT_TOLERANCE:
                    needed = f"{row.Height / 1000:.2f} cm"
                    faults.append(f"{name} row {r + 1} is {height / 1000:.2f} cm, needs {needed}")
    if faults:
        raise CheckError(f"{document.name}: labels cut off in print: {'; '.join(faults)}")


@dataclass(frozen=True)
class _FormCase:
    """Figures entered on a form's sheet and what the sheet must then show, each cell named by
    the label that begins its row and by its column."""

    name: str
    sheet: str
    entered: dict[tuple[str, str], float | None]  # None: left blank
    shown: dict[tuple[str, str], float | str]
    # Rows filled in one after another below a heading, from column A; a text stands as text,
    # None leaves a cell as it is. The last of them goes into a row the user inserts directly
    # above the named total, when there is one.
    rows: tuple[str, list[tuple]] = ("", [])
    inserted_above: str | None = None
    copied: bool = True  # the inserted row filled with a copy of the prepared row above it


_CASH_OPENING = "Денежные средства и их эквиваленты на начало периода"
_ON_THE_BALANCE_SHEET = ("Справочно", "C")
_CASH_CHECK = "Результат проверки"
_CASH_FLOW_CASES = [
    _FormCase(
        f"{method}, {what}",
        method,
        {(_CASH_OPENING, "D"): 100, **given},
        {(_CASH_CHECK, "C"): result},
    )
    for method in ("Косвенный метод", "Прямой метод")
    for what, given, result in (
        ("the balance sheet's cash left blank", {}, "не заполнено"),
        ("the balance sheet's cash as the closing cash", {_ON_THE_BALANCE_SHEET: 100}, "сходится"),
        ("the balance sheet's cash other", {_ON_THE_BALANCE_SHEET: 90}, "не сходится"),
    )
]
# Interest and dividends where the policy classifies them otherwise (7.14) count in the
# section they stand in.
_CASH_FLOW_CASES += [
    _FormCase(
        f"{method}, interest and dividends classified otherwise",
        method,
        {
            ("Проценты полученные (если", "C"): 30,
            ("Дивиденды полученные (если", "C"): 15,
            ("Дивиденды выплаченные (если", "C"): -25,
            ("Проценты уплаченные (если", "C"): -20,
        },
        {
            ("Чистые денежные средства от операционной", "C"): 20,
            ("Чистые денежные средства от финансовой", "C"): -20,
            ("Чистое увеличение", "C"): 0,
        },
    )
    for method in ("Косвенный метод", "Прямой метод")
]
_RETAINED_OPENING = "Нераспределенная прибыль (непокрытый убыток) на начало периода (как"
_RETAINED_CLOSING = "Нераспределенная прибыль (непокрытый убыток) на конец периода"
_EQUITY_CASES = [
    _FormCase(
        "the period's opening retained earnings are the prior period's closing ones, dividends "
        "entered as negative",
        "Прибыль и нераспр. прибыль",
        {
            (_RETAINED_OPENING, "D"): 74000,
            ("Выручка", "D"): 5000,
            ("Дивиденды", "D"): -3000,
            ("Выручка", "C"): 6000,
        },
        {(_RETAINED_OPENING, "C"): 76000, (_RETAINED_CLOSING, "C"): 82000},
    )
]


def _by_columns(columns: str, table: list[tuple]) -> dict[tuple[str, str], float]:
    """A table of lines, a figure per column (None where blank), as the cells to fill in."""
    return {
        (line, column): value
        for line, *values in table
        for column, value in zip(columns, values)
        if value is not None
    }


# Expenses classified by nature: revenue of 10 000 and other income of 200, finished goods up by
# 300, materials 4 000, employees 2 500, depreciation 800, other expenses 400, finance costs 300
# and tax 500 leave an operating profit of 2 800 and a profit of 2 000.
_BY_NATURE_CASES = [
    _FormCase(
        "expenses by nature",
        "По характеру расходов",
        _by_columns("C", [
            ("Выручка", 10000), ("Прочие доходы", 200), ("Изменение запасов", 300),
            ("Сырье и материалы", -4000), ("Расходы на вознаграждения", -2500),
            ("Амортизация", -800), ("Прочие расходы", -400), ("Финансовые расходы", -300),
            ("Расходы по корпоративному", -500),
        ]),
        {("Операционная прибыль", "C"): 2800, ("ПРИБЫЛЬ (УБЫТОК) ЗА ПЕРИОД", "C"): 2000},
    )
]


def _form_cases(cases: list[_FormCase]):
    def check(document: Document, path: pathlib.Path, calc: Calc) -> None:
        failures = []
        for case in cases:
            with calc.open(path) as book:
                if not book.Sheets.hasByName(case.sheet):
                    failures.append(f"{case.name}: no sheet {case.sheet}")
                    continue
                sheet = book.Sheets.getByName(case.sheet)
                rows = used_area(sheet).getDataArray()
                labels = [row[0] if isinstance(row[0], str) else "" for row in rows]

                def cell(label: str, column: str):
                    row = next((r for r, text in enumerate(labels) if text.startswith(label)), None)
                    if row is None:
                        raise CheckError(f"{document.name}: {case.name}: no row {label!r}")
                    return sheet.getCellByPosition(ord(column) - ord("A"), row)

                for (label, column), value in case.entered.items():
                    if value is not None:
                        cell(label, column).setValue(value)
                heading, filled = case.rows
                if filled:
                    start = cell(heading, "A").getCellAddress().Row + 1
                    at = [start + offset for offset in range(len(filled))]
                    if case.inserted_above:
                        sheet.unprotect("")  # as the user does; the book is closed unsaved
                        total = cell(case.inserted_above, "A").getCellAddress().Row
                        sheet.Rows.insertByIndex(total, 1)
                        if case.copied:
                            above = sheet.getCellRangeByPosition(0, total - 1, 25, total - 1)
                            target = sheet.getCellByPosition(0, total).getCellAddress()
                            sheet.copyRange(target, above.getRangeAddress())
                        at[-1] = total
                        labels.insert(total, "")
                    for row, values in zip(at, filled):
                        for column, value in enumerate(values):
                            if isinstance(value, str):
                                sheet.getCellByPosition(column, row).setString(value)
                            elif value is not None:
                                sheet.getCellByPosition(column, row).setValue(value)
                book.calculateAll()
                for (label, column), expected in case.shown.items():
                    found = cell(label, column)
                    value = found.getString() if isinstance(expected, str) else found.getValue()
                    if value != expected:
                        shown = f"{label!r} {column} is {value!r}, not {expected!r}"
                        failures.append(f"{case.name}: {shown}")
        if failures:
            raise CheckError(f"{document.name}: {'; '.join(failures)}")

    return check


# The transition of a company of its own: national equity of 5 000 at the date of transition and
# 5 600 a year later, profit of 600; an impairment of receivables, a revaluation through other
# comprehensive income and the deferred tax on both bring IFRS equity to 4 904 and 5 800 and
# IFRS profit to 576.
_TRANSITION_POSITION = {
    # A line; at the date of transition, at the comparative year's end, at the current year's.
    **_by_columns("BCD", [
        ("Основные средства", 4000, 4800, 5000),
        ("Торговая и прочая дебиторская", 1880, 1500, None),
        ("Денежные средства", 224, 700, 900),
        ("Акционерный", 1000, 1000, 1000),
        ("Резервы", None, 320, 320),
        ("Нераспределенная", 3904, 4480, 4100),
        ("Долгосрочные кредиты", 1200, 1000, 480),
        ("Отложенные налоговые обязательства", None, 200, None),
    ]),
    ("Капитал по прежним", "B"): 5000,
    ("Капитал по прежним", "E"): 5600,
    ("Прибыль (убыток) по прежним", "C"): 600,
    ("Прибыль (убыток) по МСФО по отчету", "C"): 576,
}
_TRANSITION_ADJUSTMENTS = [
    ("Обесценение дебиторской задолженности", -120, -30, 0),
    ("Переоценка основных средств", 0, 0, 400),
    ("Отложенный налог по корректировкам", 24, 6, -80),
]
_ADJUSTMENTS = "Корректировки перехода"
_TRANSITION_TIES = {("Капитал по МСФО", "B"): 4904, ("Капитал по МСФО", "E"): 5800,
                    ("Прибыль (убыток) по МСФО", "C"): 576}


# The deferred tax of the same company at 20 %: carrying amounts against tax bases give a
# deferred tax liability of 200 and assets of 90; the year's movement splits into 86 of income
# in profit or loss and 80 of expense in other comprehensive income.
_TEMPORARY_DIFFERENCES = [
    ("Основные средства", 5000, 4000, None, None, 150, None, 80),
    ("Торговая дебиторская задолженность", 1500, 1650, None, None, -24, None, 0),
    ("Оценочное обязательство по отпускам", -100, 0, None, None, -10),
    ("Налоговый убыток к переносу", 0, 200, None, None, 0),
]
_ON_THE_FORMS = {
    ("Отложенные налоговые активы по отчету", "E"): 90,
    ("Отложенные налоговые обязательства по отчету", "E"): 200,
    ("Отложенная часть", "E"): 86,
    ("Корпоративный подоходный налог по статьям прочего", "E"): -80,
}
_DEFERRED_TAX_TIES = {
    ("Отложенные налоговые активы (вычитаемые", "E"): 90,
    ("Отложенные налоговые обязательства (налогооблагаемые", "E"): 200,
    ("Отложенный налог в прибыли", "E"): 86,
    ("Корпоративный подоходный налог в прочем", "E"): -80,
}


# A group of its own: a parent that paid 1 000 for 80 % of a subsidiary whose identifiable net
# assets were 1 000 (goodwill 200, non-controlling interest 200); a year later the subsidiary's
# equity is 1 250 after a profit of 250, so the interest is 250 and its share of profit 50.
_GROUP = {
    # A line; the parent's, the subsidiary's, the eliminations: the investment against the
    # subsidiary's capital, goodwill and the interest at acquisition, the interest's share of the
    # profit since, intragroup balances and sales.
    **_by_columns("BCD", [
        ("Основные средства", 3000, 1200, None),
        ("Нематериальные активы", None, None, 200),
        ("Долгосрочные финансовые активы", 1000, None, -1000),
        ("Торговая и прочая дебиторская", 800, 300, -100),
        ("Денежные средства", 400, 150, None),
        ("Акционерный", 2000, 1000, -1000),
        ("Нераспределенная", 2600, 250, -50),
        ("Неконтролирующая доля", None, None, 250),
        ("Торговая и прочая кредиторская", 600, 400, -100),
        ("Выручка", 3000, 1000, -200),
        ("Себестоимость", -2000, -700, 200),
        ("Административные", -400, -50, None),
    ]),
    ("Переданное возмещение", "E"): 1000,
    ("Доля неконтролирующих", "E"): 0.2,
    ("Идентифицируемые чистые активы", "E"): 1000,
    ("Капитал дочерней организации", "E"): 1000,
}
_GROUP_TIES = {
    ("Итого активов", "E"): 5950,
    ("Гудвил (возмещение", "E"): 200,
    ("Неконтролирующая доля на отчетную", "E"): 250,
    ("Прибыль (убыток) за период", "E"): 850,
    ("Прибыль (убыток), приходящаяся на неконтролирующую", "E"): 50,
    ("Прибыль (убыток), приходящаяся на собственников", "E"): 800,
}


# The receivables of the same company by age, at the policy's rates, and one debtor assessed on
# its own: an allowance of 660 against 7 450, up from 500 after 40 written off, so 200 is charged.
_AGES = [
    (None, 5000, 0.01),
    (None, 1200, 0.05),
    (None, 600, 0.2),
    (None, 300, 0.5),
    (None, 100, 0.8),
    (None, 50, 1),
]
_IMPAIRMENT_FIGURES = {
    ("Долги с резервом по оценке", "B"): 200,
    ("Долги с резервом по оценке", "D"): 150,
    ("Резерв на начало", "D"): 500,
    ("Списано безнадежной", "D"): 40,
    ("Резерв по данным учета", "D"): 660,
    ("Торговая и прочая дебиторская задолженность по отчету", "D"): 6790,
}
_IMPAIRMENT_TIES = {("Итого", "D"): 660, ("Начисление", "D"): 200}


# The same company's tax return: a profit before tax of 1 000, fines that are not deductible
# (120), the allowance charged (200) and the bad debts written off against it (-40), tax
# depreciation above the accounting one (-250), and 30 of losses carried forward: a taxable
# income of 1 000 and 200 of corporate income tax at 20 %.
_TAX_DIFFERENCES = [
    ("Штрафы, не относимые на вычеты", 120),
    ("Начисленный резерв под обесценение дебиторской задолженности", 200),
    ("Безнадежная задолженность, списанная за счет резерва", -40),
    ("Налоговая амортизация сверх амортизации по МСФО", -250),
]
_TAX_RETURN = {
    ("Прибыль (убыток) до налогообложения", "B"): 1000,
    ("Перенесенные налоговые убытки", "B"): 30,
    ("Налогооблагаемый доход с учетом переноса убытков по декларации", "B"): 1000,
    ("Корпоративный подоходный налог по декларации", "B"): 200,
    ("Текущая часть", "B"): -200,
}


def _worksheet_cases(sheet, result_column, figures, rows=("", []), total=None):
    """A maker of cases on one worksheet: its figures, with some changed, its prepared rows
    (or others), the last of them in a row inserted above the total if asked, and the result
    the sheet must show."""

    def case(name, result, changed=None, filled=None, inserted=False, ties=None, copied=True):
        heading, prepared = rows
        return _FormCase(
            name,
            sheet,
            {**figures, **(changed or {})},
            {(_CASH_CHECK, result_column): result, **(ties or {})},
            (heading, prepared if filled is None else filled),
            total if inserted else None,
            copied,
        )

    return case


_transition = _worksheet_cases(
    "Переход на МСФО", "B", _TRANSITION_POSITION, (_ADJUSTMENTS, _TRANSITION_ADJUSTMENTS),
    "Итого корректировок",
)
_group = _worksheet_cases("Консолидация", "E", _GROUP)
_ageing = _worksheet_cases(
    "Обесценение", "D", _IMPAIRMENT_FIGURES, ("Задолженность по срокам", _AGES)
)
_tax_bridge = _worksheet_cases(
    "Сверка с ФНО 100.00", "B", _TAX_RETURN, ("Разницы", _TAX_DIFFERENCES)
)
_deferred_tax = _worksheet_cases(
    "Отложенный налог", "E", _ON_THE_FORMS, ("Временные разницы", _TEMPORARY_DIFFERENCES), "Итого"
)


_WORKSHEET_CASES = [
    _transition("the transition reconciled", "сходится", ties=_TRANSITION_TIES),
    _transition("an adjustment in a row inserted above the total", "сходится", inserted=True,
                ties=_TRANSITION_TIES),
    _transition("the deferred tax adjustment left out", "не сходится",
                filled=_TRANSITION_ADJUSTMENTS[:2]),
    _transition("the comparative position out of balance", "не сходится",
                changed={("Денежные средства", "C"): 650}),
    _transition("an adjustment typed as text", "не сходится",
                filled=[*_TRANSITION_ADJUSTMENTS[:2], ("Отложенный налог", 24, "6", -80)]),
    _group("the group consolidated", "сходится", ties=_GROUP_TIES),
    _group(
        "the subsidiary's land at a fair value 100 above its carrying amount",
        "сходится",
        changed={
            ("Идентифицируемые чистые активы", "E"): 1100,
            ("Основные средства", "D"): 100,
            ("Нематериальные активы", "D"): 120,
            ("Неконтролирующая доля", "D"): 270,
        },
        ties={("Гудвил (возмещение", "E"): 120, ("Неконтролирующая доля на отчетную", "E"): 270},
    ),
    _group("the subsidiary's equity at acquisition left blank", "не сходится",
           changed={("Капитал дочерней организации", "E"): None}),
    _group("the intragroup payable not eliminated", "не сходится",
           changed={("Торговая и прочая кредиторская", "D"): 0}),
    _group(
        "the non-controlling interest's share of profit since acquisition left out",
        "не сходится",
        changed={("Неконтролирующая доля", "D"): 200, ("Нераспределенная", "D"): 0},
    ),
    _ageing("the allowance by age", "сходится", ties=_IMPAIRMENT_TIES),
    _ageing("the allowance in the accounts other", "не сходится",
            changed={("Резерв по данным учета", "D"): 600}),
    _ageing("a rate of 120 %", "не сходится", filled=[*_AGES[:5], (None, 50, 1.2)]),
    _ageing("a debt typed as text", "не сходится", filled=[*_AGES[:5], (None, "50", 1)]),
    _tax_bridge("the profit bridged to the tax return", "сходится",
                ties={("Налогооблагаемый доход (убыток) по расчету", "B"): 1030,
                      ("Корпоративный подоходный налог по расчету", "B"): 200}),
    _tax_bridge("the return's taxable income other", "не сходится",
                changed={("Налогооблагаемый доход с учетом переноса убытков по декл", "B"): 990}),
    _tax_bridge("a difference left out", "не сходится", filled=_TAX_DIFFERENCES[1:]),
    _tax_bridge("losses carried forward above the taxable income", "не сходится",
                changed={("Перенесенные налоговые убытки", "B"): 2000}),
    _deferred_tax("the deferred tax tied to the forms", "сходится", ties=_DEFERRED_TAX_TIES),
    _deferred_tax("a difference in a row inserted above the total", "сходится", inserted=True,
                  ties=_DEFERRED_TAX_TIES),
    _deferred_tax("a difference in a row inserted without the formulas", "не сходится",
                  inserted=True, copied=False),
    _deferred_tax("the liability on the form other", "не сходится",
                  changed={("Отложенные налоговые обязательства по отчету", "E"): 190}),
    _deferred_tax("a tax base typed as text", "не сходится",
                 filled=[*_TEMPORARY_DIFFERENCES[:3], ("Налоговый убыток", 0, "200")]),
]

check_cash_flow = _form_cases(_CASH_FLOW_CASES)
check_changes_in_equity = _form_cases(_EQUITY_CASES)
# The two-statement presentation: profit of 2 000 on the first, 300 of other comprehensive
# income on the second; the group's attribution checked on each, and left blank by an entity
# without a non-controlling interest.
_TWO_STATEMENTS = _by_columns("C", [
    ("Выручка", 10000), ("Себестоимость", -7000), ("Административные", -500),
    ("Расходы по корпоративному", -500),
    ("Прирост (уменьшение) от переоценки", 375),
    ("Корпоративный подоходный налог по статьям, которые не", -75),
])
_BY_NATURE_CASES += [
    _FormCase("two statements, a single entity", "Два отчета", _TWO_STATEMENTS,
              {("Прибыль (убыток) за период", "C"): 2000, ("ИТОГО СОВОКУПНЫЙ", "C"): 2300,
               ("Результат проверки", "C"): "сходится"}),
]
_BY_NATURE_CASES += [
    _FormCase(
        f"two statements, a group whose owners' comprehensive income is {owners}",
        "Два отчета",
        {**_TWO_STATEMENTS, **_by_columns("C", [
            ("Прибыль (убыток), приходящаяся на собственников", 1800),
            ("Прибыль (убыток), приходящаяся на неконтролирующую", 200),
            ("Совокупный доход, приходящийся на собственников", owners),
            ("Совокупный доход, приходящийся на неконтролирующую", 200),
        ])},
        {("Результат проверки", "C"): result},
    )
    for owners, result in ((2100, "сходится"), (2060, "не сходится"))
]
check_expenses_by_nature = _form_cases(_BY_NATURE_CASES)
_check_worksheets = _form_cases(_WORKSHEET_CASES)


# Test figures for the transformation tables: a national balance sheet that balances, with the
# period's profit of 500 inside retained earnings (line 35), keyed by line number.
_NATIONAL = {
    1: 800, 13: 250, 14: 420, 21: 210,
    31: 150, 34: 50, 35: 900, 41: 200, 54: 300, 56: 80,
    101: 2400, 102: -1500, 104: -300, 110: -100,
}
_PPE, _RECEIVABLES, _SHARE_PREMIUM, _RESERVES, _RETAINED_EARNINGS = 1, 14, 32, 34, 35
# The first line of the long-term and of the current assets: rows are inserted between them.
_NATIONAL_BLOCKS = (1, 13)
_REVENUE, _COST_OF_SALES, _OTHER_EXPENSES, _REVALUATION = 101, 102, 108, 201
_BALANCED, _UNBALANCED = "сходится", "не сходится"
_RESULT = "Результат провер"  # the result row of each sheet: «Результат проверки», «… проверок»
_INSIDE, _ABOVE_TOTAL = "inside the section", "directly above its total"


@dataclass(frozen=True)
class _Posting:
    entry: int
    line: int
    debit: float = 0
    credit: float = 0
    line_as_text: bool = False
    inserted: str | None = None  # a row the user inserts, without any formula, and where


@dataclass(frozen=True)
class _Case:
    name: str
    retained_earnings: float
    adjustments: list[_Posting] = field(default_factory=list)
    reclassifications: list[_Posting] = field(default_factory=list)
    result: str = _BALANCED
    reserves: float = _NATIONAL[_RESERVES]
    summary: dict[str, float] = field(default_factory=dict)  # lines of «Свод МСФО» and amounts
    # Lines numbered in rows inserted on «Трансформация» without the formulas of their row.
    bare_lines: tuple[int, ...] = ()


_IMPAIRMENT = [_Posting(1, _OTHER_EXPENSES, debit=60), _Posting(1, _RECEIVABLES, credit=60)]
_ONE_SIDED = _Posting(2, _PPE, debit=50)
_CASES = [
    _Case(
        "an impairment of receivables through other expenses",
        840,
        adjustments=_IMPAIRMENT,
        summary={"Прочие расходы": -60, "Торговая и прочая дебиторская задолженность": 360},
    ),
    _Case(
        "revenue recognised from an advance received",
        945,
        adjustments=[_Posting(1, 56, debit=45), _Posting(1, _REVENUE, credit=45)],
        summary={"Выручка": 2445, "Прочие краткосрочные обязательства": 35},
    ),
    _Case(
        "advances moved out of receivables",
        900,
        reclassifications=[_Posting(1, 18, debit=35), _Posting(1, _RECEIVABLES, credit=35)],
        summary={
            "Прочие краткосрочные активы": 35,
            "Торговая и прочая дебиторская задолженность": 385,
        },
    ),
    _Case(
        "two entries, one of them reversing cost of sales",
        865,
        adjustments=[
            *_IMPAIRMENT,
            _Posting(2, _PPE, debit=25),
            _Posting(2, _COST_OF_SALES, credit=25),
        ],
        summary={"Себестоимость продаж": -1475, "Прибыль (убыток) за период": 465},
    ),
    _Case(
        "a revaluation of property, plant and equipment through other comprehensive income",
        900,
        adjustments=[_Posting(1, _PPE, debit=120), _Posting(1, _REVALUATION, credit=120)],
        reserves=170,
        summary={
            "Прирост (уменьшение) от переоценки основных средств": 120,
            "Резервы": 170,
            "Итого совокупный доход за период": 620,
        },
    ),
    _Case(
        "a balanced entry in rows inserted inside the section and directly above its total",
        840,
        adjustments=[
            _Posting(1, _OTHER_EXPENSES, debit=60, inserted=_INSIDE),
            _Posting(1, _RECEIVABLES, credit=60, inserted=_ABOVE_TOTAL),
        ],
        summary={"Прочие расходы": -60, "Торговая и прочая дебиторская задолженность": 360},
    ),
    _Case(
        "a transfer of the revaluation surplus to retained earnings",
        930,
        reclassifications=[
            _Posting(1, _RESERVES, debit=30),
            _Posting(1, _RETAINED_EARNINGS, credit=30),
        ],
        reserves=20,
    ),
    _Case(
        "an entry whose debit exceeds its credit",
        840,
        adjustments=[_Posting(1, _OTHER_EXPENSES, debit=60), _Posting(1, _RECEIVABLES, credit=50)],
        result=_UNBALANCED,
    ),
    _Case(
        "a debit and its credit under different entry numbers",
        840,
        adjustments=[_Posting(1, _OTHER_EXPENSES, debit=60), _Posting(2, _RECEIVABLES, credit=60)],
        result=_UNBALANCED,
    ),
    _Case(
        "a balanced entry on line numbers the transformation sheet lacks",
        900,
        adjustments=[_Posting(1, 999, debit=70), _Posting(1, 998, credit=70)],
        result=_UNBALANCED,
    ),
    _Case(
        "a one-sided debit in a row inserted inside the section",
        840,
        adjustments=[*_IMPAIRMENT, replace(_ONE_SIDED, inserted=_INSIDE)],
        result=_UNBALANCED,
    ),
    _Case(
        "a one-sided debit in a row inserted directly above the section's total",
        840,
        adjustments=[*_IMPAIRMENT, replace(_ONE_SIDED, inserted=_ABOVE_TOTAL)],
        result=_UNBALANCED,
    ),
    _Case(
        "the debit's line number typed as text",
        900,
        adjustments=[replace(_IMPAIRMENT[0], line_as_text=True), _IMPAIRMENT[1]],
        result=_UNBALANCED,
    ),
    _Case(
        "both line numbers typed as text",
        900,
        adjustments=[replace(posting, line_as_text=True) for posting in _IMPAIRMENT],
        result=_UNBALANCED,
    ),
    _Case(
        "a balanced entry on lines of rows inserted on «Трансформация» without their formulas",
        900,
        adjustments=[_Posting(1, 25, debit=70), _Posting(1, 26, credit=70)],
        result=_UNBALANCED,
        bare_lines=(25, 26),
    ),
    _Case(
        "a reclassification that changes profit",
        950,
        reclassifications=[_Posting(1, _PPE, debit=50), _Posting(1, _REVENUE, credit=50)],
        result=_UNBALANCED,
    ),
    _Case(
        "a reclassification that changes equity",
        900,
        reclassifications=[_Posting(1, _PPE, debit=40), _Posting(1, _SHARE_PREMIUM, credit=40)],
        result=_UNBALANCED,
    ),
]


def _find(rows, predicate, start: int = 0) -> tuple[int, int]:
    for r, row in enumerate(rows[start:], start):
        for c, value in enumerate(row):
            if predicate(value):
                return r, c
    raise LookupError


def _posting_rows(journal, section: str, postings: list[_Posting]) -> list[int]:
    """The row of each posting: the section's prepared rows in turn, or a row inserted the way
    the sheet tells the user to insert one."""
    journal.unprotect("")  # as the user does to insert rows; the book is closed unsaved
    rows, prepared = [], 0
    for posting in postings:
        cells = used_area(journal).getDataArray()
        start = _find(cells, lambda v, s=section: v == s)[0] + 1
        if posting.inserted is None:
            rows.append(start + prepared)
            prepared += 1
            continue
        at = start + 1 if posting.inserted == _INSIDE else _find(cells, "Итого".__eq__, start)[0]
        journal.Rows.insertByIndex(at, 1)
        rows = [row + 1 if row >= at else row for row in rows]
        rows.append(at)
    return rows


def _enter(journal, row: int, posting: _Posting) -> None:
    values = (posting.entry, posting.line, posting.debit, posting.credit)
    for column, value in enumerate(values):
        if not value:
            continue
        cell = journal.getCellByPosition(column, row)
        if column == 1 and posting.line_as_text:
            cell.setString(str(value))
        else:
            cell.setValue(value)


def _run_case(book, case: _Case) -> list[str]:
    transformation = book.Sheets.getByName("Трансформация")
    journal = book.Sheets.getByName("Журнал")
    rows = used_area(transformation).getDataArray()
    header, _ = _find(rows, lambda v: v == "Сумма по национальной отчетности")
    national = rows[header].index("Сумма по национальной отчетности")
    ifrs = rows[header].index("Сумма по МСФО")
    numbered = (r for r, row in enumerate(rows) if isinstance(row[0], float) and row[0])
    line_row = {int(rows[r][0]): r for r in numbered}
    if case.bare_lines:
        transformation.unprotect("")  # as the user does; the book is closed unsaved
        at = max(r for line, r in line_row.items() if line < _NATIONAL_BLOCKS[1]) + 1
        transformation.Rows.insertByIndex(at, len(case.bare_lines))
        for offset, line in enumerate(case.bare_lines):
            transformation.getCellByPosition(0, at + offset).setValue(line)
        shifted = len(case.bare_lines)
        line_row = {line: r + shifted if r >= at else r for line, r in line_row.items()}
    for line, amount in _NATIONAL.items():
        transformation.getCellByPosition(national, line_row[line]).setValue(amount)
    sections = (("Корректировки", case.adjustments), ("Реклассификации", case.reclassifications))
    for section, postings in sections:
        for row, posting in zip(_posting_rows(journal, section, postings), postings):
            _enter(journal, row, posting)
    book.calculateAll()
    faults = []
    summary = book.Sheets.getByName("Свод МСФО")
    for sheet in (transformation, journal, summary):
        rows = used_area(sheet).getDataArray()
        r, c = _find(rows, lambda v: isinstance(v, str) and v.startswith(_RESULT))
        shown = next(v for v in rows[r][c + 1 :] if v != "")
        if shown != case.result:
            faults.append(f"{sheet.Name} shows {shown!r}")
    equity = ((_RETAINED_EARNINGS, case.retained_earnings), (_RESERVES, case.reserves))
    for line, expected in equity:
        amount = transformation.getCellByPosition(ifrs, line_row[line]).getValue()
        if amount != expected:
            faults.append(f"line {line} is {amount:g}, not {expected:g}")
    carried = {row[0]: row[1] for row in used_area(summary).getDataArray() if len(row) > 1}
    for line, expected in case.summary.items():
        if (amount := carried.get(line)) != expected:
            faults.append(f"{summary.Name} carries {line!r} as {amount!r}, not {expected:g}")
    return faults


def check_transformation(document: Document, path: pathlib.Path, calc: Calc) -> None:
    failures = []
    for case in _CASES:
        with calc.open(path) as book:
            try:
                faults = _run_case(book, case)
            except LookupError as missing:
                raise CheckError(f"{document.name}: no place for the test figures: {missing!r}")
        if faults:
            failures.append(f"{case.name}: {', '.join(faults)}")
    if failures:
        raise CheckError(f"{document.name}: with test figures, {'; '.join(failures)}")


def check_transformation_workbook(document: Document, path: pathlib.Path, calc: Calc) -> None:
    """The journal cases, then those of the worksheets: transition, consolidation, ageing of
    receivables, the bridge to the tax return and deferred tax."""
    check_transformation(document, path, calc)
    _check_worksheets(document, path, calc)
