/*
 * Makes UI images animatable in colour and picture; they get no turn of their own.
 */
#include "platform/anim/visual.h"
#include "platform/ui/image.h"

namespace by::anim {

void add_image_visual() {
    add_visual<ui::Image>(&ui::Image::color,
                          [](ui::Image& i, const std::string& picture) { i.set_picture(picture); });
}

} // namespace by::anim
