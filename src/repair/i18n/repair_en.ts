<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>Reparatur</source>
        <extracomment>Title of the repair tab</extracomment>
        <translation>Repair</translation>
    </message>
    <message>
        <source>Fahrzeugtyp</source>
        <extracomment>Repair lookup: label above the vehicle category row</extracomment>
        <translation>Vehicle type</translation>
    </message>
    <message>
        <source>Marke</source>
        <extracomment>Repair lookup: placeholder of the brand field</extracomment>
        <translation>Brand</translation>
    </message>
    <message>
        <source>Modell</source>
        <extracomment>Repair lookup: placeholder of the model field</extracomment>
        <translation>Model</translation>
    </message>
    <message>
        <source>Fehlercode (z.B. E02)</source>
        <extracomment>Repair lookup: placeholder of the error-code field</extracomment>
        <translation>Error code (e.g. E02)</translation>
    </message>
    <message>
        <source>Nachschlagen</source>
        <extracomment>Repair lookup: the button that looks the code up</extracomment>
        <translation>Look up</translation>
    </message>
    <message>
        <source>Fehlercode, Marke oder Modell suchen</source>
        <extracomment>Repair database: placeholder of the search field</extracomment>
        <translation>Search error code, brand or model</translation>
    </message>
    <message>
        <source>Keine Einträge gefunden. Nutze den Reiter „Fehlercode“, um einen neuen Code nachzuschlagen.</source>
        <extracomment>Repair database: empty list</extracomment>
        <translation>No entries found. Use the “Error code” tab to look up a new code.</translation>
    </message>
    <message>
        <source>common_all</source>
        <extracomment>Filter chip that shows every vehicle category</extracomment>
        <translation>All</translation>
    </message>
    <message>
        <source>Einfach</source>
        <extracomment>Repair entry card: difficulty chip</extracomment>
        <translation>Easy</translation>
    </message>
    <message>
        <source>Mittel</source>
        <extracomment>Repair entry card: difficulty chip</extracomment>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Schwer</source>
        <extracomment>Repair entry card: difficulty chip</extracomment>
        <translation>Hard</translation>
    </message>
    <message>
        <source>Community-geprüft</source>
        <extracomment>Repair entry card: origin chip of an entry the community confirmed</extracomment>
        <translation>Community verified</translation>
    </message>
    <message>
        <source>KI-generiert</source>
        <extracomment>Repair entry card: origin chip of an entry the assistant generated</extracomment>
        <translation>AI generated</translation>
    </message>
    <message>
        <source>Quelle öffnen</source>
        <extracomment>Repair entry card: link to the entry's source</extracomment>
        <translation>Open source</translation>
    </message>
    <message>
        <source>Deine Suche ist vorgemerkt. Unser Recherche-Assistent prüft den Fehlercode anhand verlässlicher Quellen. Das kann ein paar Minuten dauern. Sobald ein geprüfter Treffer bereitsteht, findest du ihn hier.</source>
        <extracomment>Repair lookup: status box while the server researches an unknown code</extracomment>
        <translation>Your lookup has been queued. Our research assistant is checking the error code against reliable sources. This can take a few minutes. As soon as a verified result is ready, you will find it here.</translation>
    </message>
    <message>
        <source>Die KI hat keinen ausreichend belegten Treffer gefunden und nichts gespeichert.</source>
        <extracomment>Repair lookup: research found nothing reliable</extracomment>
        <translation>The AI found no sufficiently supported result and saved nothing.</translation>
    </message>
    <message>
        <source>Die Recherche ist fehlgeschlagen. Bitte später erneut versuchen.</source>
        <extracomment>Repair lookup: research failed without a reason</extracomment>
        <translation>The research failed. Please try again later.</translation>
    </message>
</context>
</TS>
