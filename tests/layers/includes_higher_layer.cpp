// Must not compile: the frames layer cannot see the editor's headers. The layering test builds this.
#include "editor/editor.h"

int main()
{
    return 0;
}
