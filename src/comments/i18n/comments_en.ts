<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>Kommentare</source>
        <extracomment>Comment sheet: title above the thread</extracomment>
        <translation>Comments</translation>
    </message>
    <message>
        <source>Noch keine Kommentare. Sei der/die Erste!</source>
        <extracomment>Comment sheet: shown when nobody has commented yet</extracomment>
        <translation>No comments yet. Be the first!</translation>
    </message>
    <message>
        <source>Sticker</source>
        <extracomment>Comment sheet: button that opens the sticker picker; also a sticker picture that could not be loaded</extracomment>
        <translation>Sticker</translation>
    </message>
    <message>
        <source>Kommentar schreiben …</source>
        <extracomment>Comment sheet: placeholder of the comment input</extracomment>
        <translation>Write a comment …</translation>
    </message>
    <message>
        <source>GIPHY</source>
        <extracomment>Sticker picker: the segment with the GIF service's stickers (a name, not translated)</extracomment>
        <translation>GIPHY</translation>
    </message>
    <message>
        <source>Powered by GIPHY</source>
        <extracomment>Sticker picker and sticker comments: the GIF service's attribution, shown as the service asks</extracomment>
        <translation>Powered by GIPHY</translation>
    </message>
    <message>
        <source>sticker_picker_retry</source>
        <extracomment>Sticker picker: link under a failed load that loads the stickers again (a key of its own: the shared "Erneut versuchen" reads "Try again" in English)</extracomment>
        <translation>Retry</translation>
    </message>
</context>
</TS>
