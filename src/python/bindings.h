// The pieces of the extension _bimix, each registered on the module by its
// own file: the calls' hooks and errors (call.cpp), the statistics objects
// (stats.cpp), the pool and the chain (pooling.cpp), writing and the texts
// (texts.cpp), the summaries of raw data (summaries.cpp).
#pragma once

#include <pybind11/pybind11.h>

void RegisterCall(pybind11::module_& module);
void RegisterStats(pybind11::module_& module);
void RegisterPooling(pybind11::module_& module);
void RegisterTexts(pybind11::module_& module);
void RegisterSummaries(pybind11::module_& module);
