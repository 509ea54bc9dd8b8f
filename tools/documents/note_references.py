"""Wherever a text sends the reader to a note of the explanatory notes («в примечании 26»,
«примечание 2.5 пояснительной записки»), the clause around the reference speaks of that note's
subject: a word of the note's heading stands in it. A note renumbered or a number mistyped would
otherwise send the reader to another subject while every other check agrees."""

import pathlib
import re

import snowballstemmer

from .statement_lines import NOTES, _paragraphs

_REFERENCE = re.compile(r"примечани\w*\s+(\d+(?:\.\d+)*)", re.IGNORECASE)
_HEADING = re.compile(r"(\d+(?:\.\d+)*)\.\s+(.+)")
# A clause ends at a full stop or a semicolon followed by a space, so that a number such as
# 17.31 or 2.5 does not end it.
_CLAUSE_END = re.compile(r"[.;](?=\s)")
_WORD = re.compile(r"[А-Яа-яЁё]+")
# Words of a heading that say nothing of its subject: an abbreviation (МСФО, МСБ) stands in
# many clauses, and so do these.
_GENERAL_WORDS = {"прочие", "прочая", "только"}
# Russian words are compared by their stems, so that «займам» matches the heading «Займы».
_STEMMER = snowballstemmer.stemmer("russian")


def _stems(text: str) -> set[str]:
    words = [w for w in _WORD.findall(text) if not w.isupper() and len(w) > 3]
    return set(_STEMMER.stemWords([w.lower() for w in words if w.lower() not in _GENERAL_WORDS]))


def note_subjects(notes: pathlib.Path) -> dict[str, tuple[str, set[str]]]:
    """Each note's number, with its heading and the stems that name its subject; a remark in
    brackets («только для первой отчетности») is not the subject."""
    subjects = {}
    for heading, text in _paragraphs(notes):
        if heading and (found := _HEADING.fullmatch(text)):
            title = found[2]
            subjects[found[1]] = (title, _stems(re.sub(r"\([^)]*\)", "", title)))
    return subjects


def _clause(text: str, start: int, end: int) -> str:
    before = [m.end() for m in _CLAUSE_END.finditer(text, 0, start)]
    after = _CLAUSE_END.search(text, end)
    return text[before[-1] if before else 0 : after.start() if after else len(text)].strip()


def check(sources: pathlib.Path) -> list[str]:
    subjects = note_subjects(sources / NOTES)
    failures = []
    for source in sorted(sources.glob("*.fodt")):
        for _, text in _paragraphs(source):
            for reference in _REFERENCE.finditer(text):
                number = reference[1]
                if number not in subjects:
                    failures.append(f"{source.name}: «{reference[0]}» names no note of {NOTES}")
                    continue
                title, stems = subjects[number]
                clause = _clause(text, reference.start(), reference.end())
                if not stems & _stems(clause):
                    failures.append(
                        f"{source.name}: «{reference[0]}» stands in «{clause}», which is not "
                        f"about note {number} «{title}»"
                    )
    return failures
