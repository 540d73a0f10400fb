# Type hints of python3 -m bimix.
from typing import List, Optional

def main(argv: Optional[List[str]] = ...) -> int: ...
