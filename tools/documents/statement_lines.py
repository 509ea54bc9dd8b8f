"""The chart of accounts and the transformation tables name lines of the statement forms; this
checks, on the sources, that every line they name is a line of the form they name."""

import pathlib
from collections.abc import Iterator
from xml.etree import ElementTree

from .checks import CheckError

_NS = {
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
}
_CELLS = (f"{{{_NS['table']}}}table-cell", f"{{{_NS['table']}}}covered-table-cell")
_REPEATED = f"{{{_NS['table']}}}number-columns-repeated"
_STYLE = f"{{{_NS['table']}}}style-name"

# The abbreviations the chart of accounts uses for the forms.
FORMS = {
    "ОФП": "Отчет о финансовом положении.fods",
    "ОСП": "Отчет о совок.прибыли.fods",
    "ОИК": "Отчет об изменен.в собств.капитале.fods",
}
CHART = "Рабочий план счетов.fodt"
TRANSFORMATION = "Таблицы.fods"
_CHART_COLUMNS = ("Код", "Наименование счета", "Отчет", "Статья отчета")
# Where the transformation workbook names statement lines: the sheet, the column and the
# style of the cells that hold them (headings and totals have styles of their own).
_TRANSFORMATION_LINES = {"Трансформация": (6, "tin"), "Свод МСФО": (0, "item")}


def _text(cell) -> str:
    return " ".join("".join(p.itertext()).strip() for p in cell.iterfind("text:p", _NS)).strip()


def _rows(table) -> Iterator[list[tuple[str | None, str]]]:
    """Each row as (style, text) per column."""
    for row in table.iterfind(".//table:table-row", _NS):
        cells = []
        for cell in row:
            if cell.tag in _CELLS:
                cells += [(cell.get(_STYLE), _text(cell))] * int(cell.get(_REPEATED, "1"))
        yield cells


def _tables(path: pathlib.Path) -> dict[str, list[list[tuple[str | None, str]]]]:
    root = ElementTree.parse(path).getroot()
    return {
        table.get(f"{{{_NS['table']}}}name"): list(_rows(table))
        for table in root.iterfind(".//table:table", _NS)
    }


def _form_lines(path: pathlib.Path) -> set[str]:
    return {text for rows in _tables(path).values() for row in rows for _, text in row if text}


def chart_references(path: pathlib.Path) -> Iterator[tuple[str, str, str]]:
    """(account code, form abbreviation, line) for every line the chart maps an account to."""
    (rows,) = _tables(path).values()
    rows = [[text for _, text in row] for row in rows]
    if tuple(rows[0]) != _CHART_COLUMNS:
        raise CheckError(f"{path.name}: the chart's columns are {rows[0]}, not {_CHART_COLUMNS}")
    for code, _, forms, line in (row for row in rows[1:] if len(row) == 4):
        for form in filter(None, (f.strip() for f in forms.split(","))):
            yield code, form, line


def check(sources: pathlib.Path) -> list[str]:
    lines = {abbreviation: _form_lines(sources / name) for abbreviation, name in FORMS.items()}
    failures = []
    for code, form, line in chart_references(sources / CHART):
        if form not in lines:
            known = list(FORMS)
            failures.append(f"{CHART}: account {code} names the form {form!r}, not one of {known}")
        elif line not in lines[form]:
            failures.append(f"{CHART}: account {code} maps to {line!r}, which {FORMS[form]} lacks")
    statement_lines = lines["ОФП"] | lines["ОСП"]
    tables = _tables(sources / TRANSFORMATION)
    for sheet, (column, style) in _TRANSFORMATION_LINES.items():
        for row in tables[sheet]:
            kind, line = row[column] if column < len(row) else (None, "")
            if kind == style and line and line not in statement_lines:
                where = f"{TRANSFORMATION}: sheet {sheet}"
                failures.append(f"{where} names {line!r}, which no form has")
    return failures
