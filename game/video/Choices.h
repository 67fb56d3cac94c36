#pragma once
// Lets an authored button answer the stage by name: "Correct" or "Wrong".
#include "platform/core/engine.h"

#include <string>

namespace by::game {

class Choices : public Component {
public:
    void Select_Choice(const std::string& Button_Name);

    static void describe(Describer<Choices>& d);
};

} // namespace by::game
