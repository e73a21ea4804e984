# Pictures prepared for upload: decoding, downscaling and JPEG encoding.
list(APPEND DESIGN_SOURCES
    images/JpegDownscale.cpp images/JpegDownscale.h
)
