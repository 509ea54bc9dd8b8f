"""What every document of the set holds to, checked on the sources: one tax setting, the
edition named, and page numbers in the texts and the workbooks."""

import pathlib
import re

# (which sources, what must be there or must not, why)
_RULES = [
    ("*", re.compile(r"треть\w* редакци"), True, "does not name the edition it describes"),
    ("*", re.compile(r"налог\w* на прибыль", re.IGNORECASE), False,
     "names the tax as in another country's setting; it is the corporate income tax here"),
    ("*.fod[ts]", re.compile(r"<style:footer>.*?<text:page-number", re.DOTALL), True,
     "has no page number in its footer"),
    # The policy's own convention: a section is the standard's or the policy's, said each time.
    ("Уч.политика*(Метод.раздел).fodt",
     re.compile(r"раздел\w*\s+\d+(?![\d.–-])(?!\s+(?:МСФО для МСБ|политики))"), False,
     "names a section without saying whether it is the standard's or the policy's"),
]


def check(sources_folder: pathlib.Path) -> list[str]:
    """The failures, one a source and rule."""
    failures = []
    for pattern, rule, wanted, fault in _RULES:
        for source in sorted(sources_folder.glob(pattern)):
            if bool(rule.search(source.read_text(encoding="utf-8"))) != wanted:
                failures.append(f"{source.name} {fault}")
    return failures
