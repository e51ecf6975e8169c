/* Loads an icon (or cursor) file the way Windows programs do, with LoadImage, draws the image of the
 * asked size with DrawIconEx on a white and on a black ground, and writes both as binary PPM files, so that
 * a test can compare what the Windows loader shows with the pixels it expected.
 * Build: x86_64-w64-mingw32-gcc -O2 -o wine-load-icon.exe scripts/wine-load-icon.c -lgdi32 -luser32
 * Usage: wine wine-load-icon.exe FILE.ico WIDTH HEIGHT OUT   (writes OUT-white.ppm and OUT-black.ppm)
 * Exit status: 0 drawn, 1 the loader refused the file, 2 wrong arguments. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

static int draw(HICON icon, int width, int height, COLORREF ground, const char* path)
{
    BITMAPINFO info = { 0 };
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
    if (!dc || !target)
        return 0;
    HGDIOBJ old = SelectObject(dc, target);
    RECT all = { 0, 0, width, height };
    HBRUSH brush = CreateSolidBrush(ground);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    const BOOL drawn = DrawIconEx(dc, 0, 0, icon, width, height, 0, NULL, DI_NORMAL);
    GdiFlush();
    FILE* out = fopen(path, "wb");
    if (drawn && out) {
        fprintf(out, "P6\n%d %d\n255\n", width, height);
        const unsigned char* p = bits;
        for (int i = 0; i < width * height; ++i, p += 4) {
            const unsigned char rgb[3] = { p[2], p[1], p[0] };
            fwrite(rgb, 1, 3, out);
        }
    }
    if (out)
        fclose(out);
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    return drawn && out;
}

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: wine-load-icon.exe FILE.ico WIDTH HEIGHT OUT\n");
        return 2;
    }
    const int width = atoi(argv[2]);
    const int height = atoi(argv[3]);
    HICON icon = (HICON)LoadImageA(NULL, argv[1], IMAGE_ICON, width, height, LR_LOADFROMFILE);
    if (!icon) {
        fprintf(stderr, "LoadImage refused %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    char white[MAX_PATH], black[MAX_PATH];
    snprintf(white, sizeof white, "%s-white.ppm", argv[4]);
    snprintf(black, sizeof black, "%s-black.ppm", argv[4]);
    const int ok = draw(icon, width, height, RGB(255, 255, 255), white)
        && draw(icon, width, height, RGB(0, 0, 0), black);
    DestroyIcon(icon);
    return ok ? 0 : 1;
}
