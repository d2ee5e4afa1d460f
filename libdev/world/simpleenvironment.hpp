#pragma once
// W4dSimpleEnvironment: a scene's global directional light and fog, read from a simple
// environment file. The scene asks it each frame for the fog state to apply, and the camera for
// the fog's end to limit its far distance.

#include "render/colour.hpp"

#include <memory>
#include <string_view>

class RenViewportState;
class W4dDirectionalLight;
class W4dScene;

class W4dSimpleEnvironment
{
public:
    // The light is not owned: it lives in the scene's tree.
    explicit W4dSimpleEnvironment(W4dDirectionalLight* pLight);
    W4dSimpleEnvironment(const W4dSimpleEnvironment&) = delete;
    W4dSimpleEnvironment& operator=(const W4dSimpleEnvironment&) = delete;

    // Writes the fog into the state only when it changed since the last call.
    virtual void applyFog(RenViewportState* pState);
    virtual void lightOn();
    virtual void lightOff();
    virtual bool isLightOn() const;
    virtual bool fogOn() const;
    virtual void fogOn(bool on);
    virtual bool firstFlag() const;
    virtual void firstFlag(bool on);
    virtual float scalarQuery() const;
    virtual void secondFlag(bool on);
    virtual bool secondFlag() const;
    virtual RenColour colourQuery() const;
    virtual float fogEnd() const;
    // Sets the scene manager's background colour to black.
    virtual ~W4dSimpleEnvironment();

    void fogRange(float start, float end);
    void fogColour(const RenColour& colour);
    void fogDensity(float density);
    float fogStart() const;
    float fogDensity() const;
    const RenColour& fogColour() const;
    W4dDirectionalLight* light() const;

private:
    struct State;
    std::unique_ptr<State> pState_;
};

// Reads the file (from the packed archive when it is in use), makes the light in the scene's tree
// and the environment, and sets the scene's ambient colour and the background colour. False for a
// missing file, a syntax error or no light line; nothing is made then.
bool readSimpleEnvironment(std::string_view path, W4dSimpleEnvironment** ppEnvironment, W4dScene* pScene);
