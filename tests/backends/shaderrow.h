// The pixel-shader tests' picture: a one-row texture drawn 1:1 over the top
// row of a frame through a shader, and that row read back. The device must
// take D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1
// vertices and keep its last frame (d3d9seam::KeepLastFrame).
#pragma once

#include "backends/d3d9/d3d9.h"
#include "backends/d3d9/d3d9seam.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace bwtest
{
// A managed A8R8G8B8 texture of pixels.size() x 1 holding the pixels.
inline IDirect3DTexture9* MakeRowTexture(IDirect3DDevice9* device, const std::vector<uint32_t>& pixels)
{
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(static_cast<UINT>(pixels.size()), 1, 1, 0, D3DFMT_A8R8G8B8,
                                    D3DPOOL_MANAGED, &texture, nullptr),
              D3D_OK);
    if (!texture)
        return nullptr;
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_NOSYSLOCK | D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(locked.pBits, pixels.data(), pixels.size() * 4);
    texture->UnlockRect(0);
    return texture;
}

// The first width pixels of the frame's top row after drawing the texture
// there (null shader: the fixed-function path).
inline std::vector<uint32_t> DrawRow(IDirect3DDevice9* device, IDirect3DTexture9* texture,
                                     IDirect3DPixelShader9* shader, unsigned width)
{
    struct Vertex
    {
        float x, y, z, rhw;
        uint32_t diffuse, specular;
        float u, v;
    };
    const float r = static_cast<float>(width) - 0.5f;
    const Vertex quad[6] = {
        {-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 0}, {r, -0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 0},
        {-0.5f, 0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1},  {-0.5f, 0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1},
        {r, -0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 0},     {r, 0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 1}};
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
    device->SetTexture(0, texture);
    device->SetPixelShader(shader);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(Vertex)), D3D_OK);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, nullptr);
    device->EndScene();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    std::vector<uint32_t> pixels;
    unsigned frameWidth = 0, frameHeight = 0;
    EXPECT_TRUE(d3d9seam::ReadLastFrame(device, &pixels, &frameWidth, &frameHeight));
    pixels.resize(width);
    return pixels;
}
} // namespace bwtest
