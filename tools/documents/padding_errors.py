"""Why a document could not be grown to its catalogue size."""


class PaddingError(Exception):
    pass


class ContentTooBig(PaddingError):
    def __init__(self, content: int, size: int):
        super().__init__(
            f"the content alone takes {content} bytes, {content - size} more than the "
            f"catalogue's {size}: shorten its source"
        )
