"""The chart of accounts, the transformation tables, the explanations and the notes name lines of
the statement forms; this checks, on the sources, that every line they name is a line of the form
they name, that the chart gives each account code once and holds every account the explanations
name, that the transformation's national lines bear the chart's names, and that the summary of
the transformation tables carries every line whose amount enters a statement's totals."""

import pathlib
import re
from collections import Counter
from collections.abc import Iterator
from xml.etree import ElementTree

from .checks import CheckError

_NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
}
_CELLS = (f"{{{_NS['table']}}}table-cell", f"{{{_NS['table']}}}covered-table-cell")
_REPEATED = f"{{{_NS['table']}}}number-columns-repeated"
_STYLE = f"{{{_NS['table']}}}style-name"
_FORMULA = f"{{{_NS['table']}}}formula"

# The abbreviations the chart of accounts uses for the forms.
FORMS = {
    "ОФП": "Отчет о финансовом положении.fods",
    "ОСП": "Отчет о совок.прибыли.fods",
    "ОИК": "Отчет об изменен.в собств.капитале.fods",
    "ОДДС": "Отчет о движении денег.fods",
}
CHART = "Рабочий план счетов.fodt"
TRANSFORMATION = "Таблицы.fods"
_CHART_COLUMNS = ("Код", "Наименование счета", "Отчет", "Статья отчета")
# Where the transformation workbook names statement lines: the sheet, the column and the
# style of the cells that hold them (headings and totals have styles of their own).
_TRANSFORMATION_SHEET = "Трансформация"
_TRANSFORMATION_LINES = {_TRANSFORMATION_SHEET: (6, "tin"), "Свод МСФО": (0, "item")}
_NATIONAL_LINES = (1, "tin")  # the column and style of the national lines on that sheet
SUMMARY = "Свод МСФО"
# The forms whose lines the transformation produces, and the styles of their input lines and of
# the cells that total them (a check's result cell does not make a line an input line).
_TRANSFORMED = ("ОФП", "ОСП")
_INPUT_STYLE = "item"
_TOTAL_STYLES = ("f", "fb")
_CELL_REFERENCE = re.compile(r"\.\$?[A-Z]+\$?(\d+)(?::\.\$?[A-Z]+\$?(\d+))?")
# The texts that quote form lines: the explanations under a heading that names a form, and the
# notes wherever a quotation follows a word for a statement line.
EXPLANATIONS = "Разъяснения.fodt"
NOTES = "Пояснит.записка.fodt"
_FORM_HEADINGS = {
    "Отчет о финансовом положении": "ОФП",
    "Отчет о совокупной прибыли": "ОСП",
    "Отчет об изменениях в собственном капитале": "ОИК",
    "Отчет о движении денежных средств": "ОДДС",
}
# How a sentence names another form, in any case of the word "отчет" before it.
_FORM_MENTIONS = {form: heading.split(maxsplit=1)[1] for heading, form in _FORM_HEADINGS.items()}
# The explanations' headings of parts about no one form; the sub-headings of a form's part keep
# its form.
_GENERAL_HEADINGS = {"Общие правила", "Частые ошибки при заполнении", "Подписание"}
# Quotations in the explanations that name something other than a line: a column, a sheet, a
# unit, a sign, a heading's mark.
_NOT_LINES = {"Прим.", "Свод МСФО", "Справочно", "в тысячах тенге", "минус", "пересчитано"}
# An account the explanations name: four digits that are not a year.
_ACCOUNT = re.compile(r"(?<!\d)(\d{4})(?!\d)(?!\s*(?:г\.|год))")
_QUOTED_TEXT = r"(?:[^«»]|«[^«»]*»)*"  # a quotation's text, which may hold a quotation of its own
_QUOTED = f"«({_QUOTED_TEXT})»"
_QUOTE = re.compile(_QUOTED)
# A line followed by the accounts it holds: «Запасы» (группа 1300 ...), «Резервы» (5400).
_LINE_ACCOUNTS = re.compile(_QUOTED + r"\s*\((?:групп\w*\s+|сч[её]т\w*\s+)?([\d,\sи]+?)[,)]")
_LINE_WORD = re.compile(r"(?:стать|строк)\w*\s+((?:«" + _QUOTED_TEXT + r"»(?:,\s*|\s+и\s+)?)+)")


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


def input_lines(path: pathlib.Path) -> list[str]:
    """The form's lines that are filled in and whose amounts a total of the same sheet adds up,
    on its first sheet: the others are variants of the form the policy may choose, such as
    expenses by nature, whose lines the transformation of expenses by function does not make."""
    found = []
    for table in ElementTree.parse(path).getroot().findall(".//table:table", _NS)[:1]:
        totalled = set()
        for cell in table.iter(_CELLS[0]):
            if cell.get(_STYLE) in _TOTAL_STYLES and cell.get(_FORMULA):
                for first, last in _CELL_REFERENCE.findall(cell.get(_FORMULA)):
                    totalled.update(range(int(first), int(last or first) + 1))
        for number, row in enumerate(_rows(table), 1):
            if row and row[0][0] == _INPUT_STYLE and number in totalled:
                found.append(row[0][1])
    return found


def chart_rows(path: pathlib.Path) -> list[tuple[str, str, str, str]]:
    """(account code, name, forms, lines) for every account row of the chart."""
    (rows,) = _tables(path).values()
    rows = [[text for _, text in row] for row in rows]
    if tuple(rows[0]) != _CHART_COLUMNS:
        raise CheckError(f"{path.name}: the chart's columns are {rows[0]}, not {_CHART_COLUMNS}")
    return [tuple(r) for r in rows[1:] if len(r) == 4]


def chart_accounts(path: pathlib.Path) -> list[tuple[str, str, str]]:
    """(account code, forms, lines) for every account row of the chart."""
    return [(code, forms, lines) for code, _, forms, lines in chart_rows(path)]


def chart_references(path: pathlib.Path) -> Iterator[tuple[str, str, str]]:
    """(account code, form abbreviation, line) for every line the chart maps an account to: a
    row's forms and lines pair up by semicolons."""
    for code, forms, lines in chart_accounts(path):
        for group, line in zip(forms.split(";"), lines.split(";")):
            for form in filter(None, (f.strip() for f in group.split(","))):
                yield code, form, line.strip()


def _chart_faults(path: pathlib.Path) -> list[str]:
    """An account code that stands more than once, or forms and lines that do not pair up."""
    accounts = chart_accounts(path)
    counts = Counter(code.rstrip("*") for code, _, _ in accounts)
    faults = [f"{CHART}: account {code} stands {n} times" for code, n in counts.items() if n > 1]
    for code, forms, lines in accounts:
        if forms.strip() and forms.count(";") != lines.count(";"):
            faults.append(f"{CHART}: account {code} pairs forms {forms!r} with lines {lines!r}")
    return faults


def _paragraphs(path: pathlib.Path) -> Iterator[tuple[bool, str]]:
    """(is a heading, text) for every paragraph and heading of a text document, in order."""
    body = ElementTree.parse(path).getroot().find(".//office:body", _NS)
    for element in body.iter():
        if element.tag in (f"{{{_NS['text']}}}p", f"{{{_NS['text']}}}h"):
            yield element.tag.endswith("}h"), "".join(element.itertext()).strip()


def _explained_lines(path: pathlib.Path) -> Iterator[tuple[set[str], str]]:
    """(forms, quoted line) for every quotation in the explanations of one form: the line must be
    a line of that form or of another form the same paragraph names."""
    form = None
    for heading, text in _paragraphs(path):
        if heading:
            form = _FORM_HEADINGS.get(text, None if text in _GENERAL_HEADINGS else form)
            continue
        named = {f for f, mention in _FORM_MENTIONS.items() if mention in text}
        for quoted in _QUOTE.findall(text):
            if form and quoted not in _NOT_LINES and quoted[:1].isupper():
                yield {form} | named, quoted


def _noted_lines(path: pathlib.Path) -> Iterator[str]:
    """Every quotation that follows a word for a statement line in the notes."""
    for _, text in _paragraphs(path):
        for run in _LINE_WORD.findall(text):
            yield from _QUOTE.findall(run)


def _explained_accounts(sources: pathlib.Path) -> list[str]:
    """Every account the explanations name is in the chart, and in the chart's line for it."""
    failures = []
    mapped = {}
    for code, _, line in chart_references(sources / CHART):
        mapped.setdefault(code.rstrip("*"), set()).add(line)
    codes = {code.rstrip("*") for code, _, _ in chart_accounts(sources / CHART)}
    for _, text in _paragraphs(sources / EXPLANATIONS):
        for code in _ACCOUNT.findall(text):
            if code not in codes:
                failures.append(f"{EXPLANATIONS}: names the account {code}, which {CHART} lacks")
        for line, accounts in _LINE_ACCOUNTS.findall(text):
            for code in _ACCOUNT.findall(accounts):
                if code in codes and line not in mapped.get(code, ()):
                    where = f"{EXPLANATIONS}: puts account {code} in {line!r}"
                    failures.append(f"{where}, the chart elsewhere")
    return failures


def _national_line_faults(sources: pathlib.Path, tables, statement_lines: set[str]) -> list[str]:
    """The transformation's national lines are named as the chart names its accounts (a name
    may stop before the chart's explanation in brackets or after a comma), or as a form line
    the chart has no account for."""
    names = [name for _, name, _, _ in chart_rows(sources / CHART)]
    column, style = _NATIONAL_LINES
    faults = []
    for row in tables[_TRANSFORMATION_SHEET]:
        kind, line = row[column] if column < len(row) else (None, "")
        if kind != style or not line or line in statement_lines:
            continue
        if not any(name == line or name.startswith((f"{line} (", f"{line}, ")) for name in names):
            faults.append(f"{TRANSFORMATION}: national line {line!r} is not an account of {CHART}")
    return faults


def check(sources: pathlib.Path) -> list[str]:
    lines = {abbreviation: _form_lines(sources / name) for abbreviation, name in FORMS.items()}
    failures = _chart_faults(sources / CHART)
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
    failures += _national_line_faults(sources, tables, statement_lines)
    summary = {line for kind, line in (r[0] for r in tables[SUMMARY] if r) if kind == "item"}
    for form in _TRANSFORMED:
        for line in input_lines(sources / FORMS[form]):
            if line not in summary:
                failures.append(f"{TRANSFORMATION}: sheet {SUMMARY} does not carry {form} {line!r}")
    for forms, line in _explained_lines(sources / EXPLANATIONS):
        if not any(line in lines[form] for form in forms):
            failures.append(f"{EXPLANATIONS}: names {line!r}, which {sorted(forms)} lack")
    failures += _explained_accounts(sources)
    every_line = set().union(*lines.values())
    for line in _noted_lines(sources / NOTES):
        if line not in every_line:
            failures.append(f"{NOTES}: names the line {line!r}, which no form has")
    return failures
