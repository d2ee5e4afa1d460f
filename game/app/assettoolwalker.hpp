#pragma once
// AssetToolPlanetWalker: walks the asset tool's root folder and its subfolders for planet files
// ("*.psf"), reports each one it finds and names it on the tool's progress display.
//
// Loading each planet's level (which writes its pre-processed terrain) needs the terrain loader and
// the scene graph; until they exist, the walk finds and reports the planets only.

#include "system/directorywalker.hpp"

#include "containers/vector.hpp"

#include <iosfwd>

class AssetToolProgressReporter;

class AssetToolPlanetWalker : public SysDirectoryWalker
{
public:
    // Reports "Examining subdirectories".
    AssetToolPlanetWalker(const SysPathName& root, AssetToolProgressReporter& reporter, bool keepExisting);
    ~AssetToolPlanetWalker() override;

    bool keepExisting() const { return keepExisting_; }
    // The planet files found, in the order found.
    const ctl_vector<SysPathName>& planetFiles() const { return planetFiles_; }

    friend std::ostream& operator<<(std::ostream& out, const AssetToolPlanetWalker& walker);

protected:
    ProcessFileResult processFile(const SysFileInfo& info) override;

private:
    AssetToolProgressReporter& reporter_;
    bool keepExisting_;
    ctl_vector<SysPathName> planetFiles_;
};
