/* Loads an icon or cursor file through the Windows loader (LoadImage) and prints what the loader made of
 * it: the hotspot, the size, and the colour and mask of chosen pixels, for checking our files under Wine.
 * It can also draw the image as programs do (DrawIconEx) on a white and on a black ground, to compare
 * every pixel the loader shows with the pixels we wrote.
 *
 * Usage: wine-load-icon.exe icon|cursor FILE [SIZE [X,Y]...] [--draw OUT]
 *   SIZE 0 (the default) takes the first image at its own size; another asks the loader for that size.
 *   Each X,Y prints "pixel X,Y: AARRGGBB mask M" from GetDIBits (32 bits, top row first).
 *   --draw OUT writes the image drawn on white to OUT-white.ppm and on black to OUT-black.ppm (binary PPM).
 * Exit status 0 when the file loaded (and was drawn), 1 when not, 2 for wrong arguments. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int usage(void)
{
    fprintf(stderr, "usage: wine-load-icon.exe icon|cursor FILE [SIZE [X,Y]...] [--draw OUT]\n");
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

/* Draws icon at width x height over ground with DrawIconEx and writes the result to path as binary PPM;
 * whether it was drawn and written. */
static int drawOnGround(HICON icon, int width, int height, COLORREF ground, const char* path)
{
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; /* top-down */
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = NULL;
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    ReleaseDC(NULL, screen);
    if (dc == NULL || target == NULL)
        return 0;
    HGDIOBJ old = SelectObject(dc, target);
    RECT all = { 0, 0, width, height };
    HBRUSH brush = CreateSolidBrush(ground);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    const BOOL drawn = DrawIconEx(dc, 0, 0, icon, width, height, 0, NULL, DI_NORMAL);
    GdiFlush();
    FILE* out = fopen(path, "wb");
    if (drawn && out != NULL) {
        fprintf(out, "P6\n%d %d\n255\n", width, height);
        const unsigned char* p = (const unsigned char*)bits;
        for (int i = 0; i < width * height; ++i, p += 4) {
            const unsigned char rgb[3] = { p[2], p[1], p[0] };
            fwrite(rgb, 1, 3, out);
        }
    }
    if (out != NULL)
        fclose(out);
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    return drawn && out != NULL;
}

int main(int argc, char** argv)
{
    /* --draw OUT, when given, comes last. */
    const char* drawTo = NULL;
    if (argc >= 2 && strcmp(argv[argc - 2], "--draw") == 0) {
        drawTo = argv[argc - 1];
        argc -= 2;
    }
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

    int drawn = 1;
    if (drawTo != NULL) {
        char white[MAX_PATH], black[MAX_PATH];
        snprintf(white, sizeof white, "%s-white.ppm", drawTo);
        snprintf(black, sizeof black, "%s-black.ppm", drawTo);
        drawn = drawOnGround((HICON)handle, width, height, RGB(255, 255, 255), white)
            && drawOnGround((HICON)handle, width, height, RGB(0, 0, 0), black);
        if (!drawn)
            printf("DrawIconEx failed: error %lu\n", (unsigned long)GetLastError());
    }
    if (info.hbmColor != NULL)
        DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    if (cursor)
        DestroyCursor((HCURSOR)handle);
    else
        DestroyIcon((HICON)handle);
    return drawn ? 0 : 1;
}
