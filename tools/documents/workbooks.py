"""Checks of a built workbook against LibreOffice's recalculation of it: every cell holds the
result its formula computes (what a reader that does not recalculate shows), formulas are
locked on protected sheets while the shaded input cells stay open, and the transformation
tables carry test figures to the summary in balance, while an unbalanced or split entry or one
on an unknown line fails the check of every sheet that sums over it."""

import pathlib
from dataclasses import dataclass, field

import xlrd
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
    if faults:
        raise CheckError(f"{document.name}: {'; '.join(faults[:_SHOWN_DIFFERENCES])}")


# Test figures for the transformation tables: a national balance sheet that balances, with the
# period's profit of 500 inside retained earnings (line 23), keyed by line number.
_NATIONAL = {
    1: 800, 7: 250, 9: 420, 14: 210,
    21: 150, 22: 50, 23: 900, 24: 200, 28: 300, 29: 80,
    101: 2400, 102: -1500, 104: -300, 110: -100,
}
_RESERVES, _RETAINED_EARNINGS = 22, 23
_BALANCED, _UNBALANCED = "сходится", "не сходится"
_RESULT = "Результат провер"  # the result row of each sheet: «Результат проверки», «… проверок»


@dataclass(frozen=True)
class _Posting:
    entry: int
    line: int
    debit: float = 0
    credit: float = 0


@dataclass(frozen=True)
class _Case:
    name: str
    retained_earnings: float
    adjustments: list[_Posting] = field(default_factory=list)
    reclassifications: list[_Posting] = field(default_factory=list)
    result: str = _BALANCED
    reserves: float = _NATIONAL[_RESERVES]
    summary: dict[str, float] = field(default_factory=dict)  # lines of «Свод МСФО» and amounts


_IMPAIRMENT = [_Posting(1, 109, debit=60), _Posting(1, 9, credit=60)]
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
        adjustments=[_Posting(1, 29, debit=45), _Posting(1, 101, credit=45)],
        summary={"Выручка": 2445, "Прочие краткосрочные обязательства": 35},
    ),
    _Case(
        "advances moved out of receivables",
        900,
        reclassifications=[_Posting(1, 10, debit=35), _Posting(1, 9, credit=35)],
        summary={
            "Прочие краткосрочные активы": 35,
            "Торговая и прочая дебиторская задолженность": 385,
        },
    ),
    _Case(
        "two entries, one of them reversing cost of sales",
        865,
        adjustments=[*_IMPAIRMENT, _Posting(2, 1, debit=25), _Posting(2, 102, credit=25)],
        summary={"Себестоимость продаж": -1475, "Прибыль (убыток) за период": 465},
    ),
    _Case(
        "a revaluation of property, plant and equipment through other comprehensive income",
        900,
        adjustments=[_Posting(1, 1, debit=120), _Posting(1, 201, credit=120)],
        reserves=170,
        summary={"Прирост (уменьшение) от переоценки основных средств": 120, "Резервы": 170},
    ),
    _Case(
        "an entry whose debit exceeds its credit",
        840,
        adjustments=[_Posting(1, 109, debit=60), _Posting(1, 9, credit=50)],
        result=_UNBALANCED,
    ),
    _Case(
        "a debit and its credit under different entry numbers",
        840,
        adjustments=[_Posting(1, 109, debit=60), _Posting(2, 9, credit=60)],
        result=_UNBALANCED,
    ),
    _Case(
        "a balanced entry on line numbers the transformation sheet lacks",
        900,
        adjustments=[_Posting(1, 999, debit=70), _Posting(1, 998, credit=70)],
        result=_UNBALANCED,
    ),
]


def _find(rows, predicate) -> tuple[int, int]:
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if predicate(value):
                return r, c
    raise LookupError


def _run_case(book, case: _Case) -> list[str]:
    transformation = book.Sheets.getByName("Трансформация")
    journal = book.Sheets.getByName("Журнал")
    rows = used_area(transformation).getDataArray()
    header, _ = _find(rows, lambda v: v == "Сумма по национальной отчетности")
    national = rows[header].index("Сумма по национальной отчетности")
    ifrs = rows[header].index("Сумма по МСФО")
    numbered = (r for r, row in enumerate(rows) if isinstance(row[0], float) and row[0])
    line_row = {int(rows[r][0]): r for r in numbered}
    for line, amount in _NATIONAL.items():
        transformation.getCellByPosition(national, line_row[line]).setValue(amount)
    journal_rows = used_area(journal).getDataArray()
    sections = (("Корректировки", case.adjustments), ("Реклассификации", case.reclassifications))
    for section, postings in sections:
        start = _find(journal_rows, lambda v, s=section: v == s)[0] + 1
        for offset, posting in enumerate(postings):
            values = (posting.entry, posting.line, posting.debit, posting.credit)
            for column, value in enumerate(values):
                if value:
                    journal.getCellByPosition(column, start + offset).setValue(value)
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
