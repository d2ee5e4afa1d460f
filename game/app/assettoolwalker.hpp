#pragma once
// AssetToolPlanetWalker: walks the asset tool's root folder and its subfolders for planet files
// ("*.psf"), reports each one it finds, names it on the tool's progress display and loads its level
// into the tool's scene once, which writes the planet's pre-processed terrain file. With
// keepExisting a planet whose pre-processed file exists is read from it instead.

#include "system/directorywalker.hpp"

#include "containers/vector.hpp"

#include <iosfwd>

class AssetToolProgressReporter;
class W4dScene;

class AssetToolPlanetWalker : public SysDirectoryWalker
{
public:
    // Reports "Examining subdirectories".
    AssetToolPlanetWalker(const SysPathName& root, W4dScene& scene, AssetToolProgressReporter& reporter,
                          bool keepExisting);
    ~AssetToolPlanetWalker() override;

    bool keepExisting() const { return keepExisting_; }
    // The planet files found, in the order found.
    const ctl_vector<SysPathName>& planetFiles() const { return planetFiles_; }

    friend std::ostream& operator<<(std::ostream& out, const AssetToolPlanetWalker& walker);

protected:
    ProcessFileResult processFile(const SysFileInfo& info) override;

private:
    W4dScene& scene_;
    AssetToolProgressReporter& reporter_;
    bool keepExisting_;
    ctl_vector<SysPathName> planetFiles_;
};
