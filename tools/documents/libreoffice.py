"""Headless LibreOffice conversions. Every run gets a profile and a temporary folder of its
own, so that several builds may run at the same time without sharing LibreOffice's state."""

import contextlib
import os
import pathlib
import subprocess
import tempfile
from collections.abc import Iterator

# The documents are Russian, so LibreOffice runs with a Russian locale: Calc records the
# locale's country in a workbook, and number and date formats follow it.
_SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry">
<item oor:path="/org.openoffice.Setup/L10N">
<prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>ru-RU</value></prop>
</item>
</oor:items>
"""


@contextlib.contextmanager
def private_instance() -> Iterator[tuple[list[str], dict[str, str]]]:
    """The start of an soffice command line and its environment, with a profile and a
    temporary folder that are removed afterwards."""
    with tempfile.TemporaryDirectory(prefix="build-documents-lo-") as scratch:
        profile = pathlib.Path(scratch, "profile")
        temp = pathlib.Path(scratch, "tmp")
        temp.mkdir()
        settings = profile / "user" / "registrymodifications.xcu"
        settings.parent.mkdir(parents=True)
        settings.write_text(_SETTINGS, encoding="utf-8")
        profile_option = f"-env:UserInstallation={profile.as_uri()}"
        command = ["soffice", profile_option, "--headless", "--norestore"]
        yield command, dict(os.environ, TMPDIR=str(temp))


class ConversionError(Exception):
    pass


def convert(files: list[pathlib.Path], target: str, out_folder: pathlib.Path) -> list[pathlib.Path]:
    """Converts the files into out_folder; target is soffice's "extension[:filter]"."""
    extension = target.split(":", 1)[0]
    with private_instance() as (soffice, environment):
        command = [*soffice, "--convert-to", target, "--outdir", str(out_folder), *map(str, files)]
        run = subprocess.run(command, env=environment, capture_output=True, text=True, check=False)
    # soffice reports success even when it could not load a file, so the outputs are the proof.
    outputs = [out_folder / f"{file.stem}.{extension}" for file in files]
    missing = [str(file) for file, output in zip(files, outputs) if not output.is_file()]
    if run.returncode != 0 or missing:
        failed = ", ".join(missing) or f"exit status {run.returncode}"
        raise ConversionError(f"LibreOffice could not convert to {target}: {failed}\n{run.stderr}")
    return outputs
