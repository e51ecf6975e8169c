// Must compile: the frames layer sees its own headers and those of the layers below it.
#include "codecs/decoders.h"
#include "frames/frame.h"
#include "ico/icon_image.h"
#include "imaging/image.h"

int main()
{
    return 0;
}
