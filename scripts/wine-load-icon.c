/* Loads an icon or cursor file through the Windows loader (LoadImage) and prints what the loader made of
 * it: the hotspot, the size, and the colour and mask of chosen pixels, for checking our files under Wine.
 *
 * Usage: wine-load-icon.exe icon|cursor FILE [SIZE [X,Y]...]
 *   SIZE 0 (the default) takes the first image at its own size; another asks the loader for that size.
 *   Each X,Y prints "pixel X,Y: AARRGGBB mask M" from GetDIBits (32 bits, top row first).
 * Exit status 0 when the file loaded, 1 when not, 2 for wrong arguments. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int usage(void)
{
    fprintf(stderr, "usage: wine-load-icon.exe icon|cursor FILE [SIZE [X,Y]...]\n");
    return 2;
}

/* The bitmap's rows as 32-bit top-down pixels, or NULL. */
static DWORD* readPixels(HDC dc, HBITMAP bitmap, int width, int height)
{
    BITMAPINFO info;
    DWORD* pixels = (DWORD*)calloc((size_t)width * (size_t)height, sizeof(DWORD));
    if (pixels == NULL)
        return NULL;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (GetDIBits(dc, bitmap, 0, (UINT)height, pixels, &info, DIB_RGB_COLORS) != height) {
        free(pixels);
        return NULL;
    }
    return pixels;
}

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const int cursor = strcmp(argv[1], "cursor") == 0;
    if (!cursor && strcmp(argv[1], "icon") != 0)
        return usage();
    const int size = argc > 3 ? atoi(argv[3]) : 0;
    HANDLE handle = LoadImageA(NULL, argv[2], cursor ? IMAGE_CURSOR : IMAGE_ICON, size, size, LR_LOADFROMFILE);
    if (handle == NULL) {
        printf("LoadImage failed: error %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    ICONINFO info;
    if (!GetIconInfo((HICON)handle, &info)) {
        printf("GetIconInfo failed: error %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    BITMAP mask;
    GetObject(info.hbmMask, sizeof mask, &mask);
    /* Without a colour bitmap the mask holds the AND rows and then the XOR rows. */
    const int width = mask.bmWidth;
    const int height = info.hbmColor != NULL ? mask.bmHeight : mask.bmHeight / 2;
    printf("%s %dx%d hotspot %lu,%lu\n", info.fIcon ? "icon" : "cursor", width, height,
        (unsigned long)info.xHotspot, (unsigned long)info.yHotspot);

    HDC dc = GetDC(NULL);
    DWORD* colour = info.hbmColor != NULL ? readPixels(dc, info.hbmColor, width, height) : NULL;
    DWORD* andMask = readPixels(dc, info.hbmMask, width, mask.bmHeight);
    for (int i = 4; i < argc; ++i) {
        int x = 0, y = 0;
        if (sscanf(argv[i], "%d,%d", &x, &y) != 2 || x < 0 || y < 0 || x >= width || y >= height) {
            printf("pixel %s: outside the image\n", argv[i]);
            continue;
        }
        const DWORD m = andMask != NULL ? andMask[(size_t)y * (size_t)width + (size_t)x] : 0;
        const DWORD c = colour != NULL ? colour[(size_t)y * (size_t)width + (size_t)x] : 0;
        printf("pixel %d,%d: %08lX mask %d\n", x, y, (unsigned long)c, (m & 0xFFFFFF) != 0);
    }
    free(colour);
    free(andMask);
    ReleaseDC(NULL, dc);
    return 0;
}
