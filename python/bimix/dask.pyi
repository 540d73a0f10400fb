# Type stubs of bimix.dask; tests/library/test_module_api.py runs stubtest
# against the module.
from typing import Any, Dict, Optional, Sequence, Union

from . import SampleStats

def summarize(frame: Any, by: Any = ..., columns: Optional[Sequence[Any]] = ..., drop_missing: bool = ...,
              decimals: int = ...) -> Union[SampleStats, Dict[Any, SampleStats]]: ...
