"""The overview of the standard gives each of its sections one heading, in the standard's order,
so that a section left over from an earlier edition cannot stand beside the one that replaced
it."""

import pathlib
import re
from xml.etree import ElementTree

OVERVIEW = "МСФО для малого и среднего бизнеса.fodt"
SECTIONS = 35  # the third edition's sections, 1 to 35
_HEADING = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}h"
_SECTION = re.compile(r"Раздел (\d+)\.")


def check(sources_folder: pathlib.Path) -> list[str]:
    root = ElementTree.parse(sources_folder / OVERVIEW).getroot()
    numbers = []
    for heading in root.iter(_HEADING):
        if found := _SECTION.match("".join(heading.itertext()).strip()):
            numbers.append(int(found[1]))
    expected = list(range(1, SECTIONS + 1))
    if numbers == expected:
        return []
    return [f"{OVERVIEW}: its section headings are numbered {numbers}, not 1 to {SECTIONS} once"]
