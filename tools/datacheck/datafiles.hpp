#pragma once
// Whether a data file is there as the readers find it: in the packed archive when it is in use (a
// missing entry reads as empty), else on disk.

class SysPathName;

bool dataFileExists(const SysPathName& path);
