<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Chompo</source>
        <translation>Über Chompo</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Multiplayer Chompo %1&lt;/h3&gt;</source>
        <translation>&lt;h3&gt;Mehrspieler-Chompo %1&lt;/h3&gt;</translation>
    </message>
    <message>
        <source>A maze-chase game for one, three or four players over the network. Eat the points, and the figure your colour may eat, before the one that may eat you catches you.</source>
        <translation>Eine Jagd durchs Labyrinth für einen, drei oder vier Spieler über das Netzwerk. Friss die Punkte und die Figur, die deine Farbe fressen darf, bevor dich die Figur erwischt, die dich fressen darf.</translation>
    </message>
    <message>
        <source>Chompo is free software: you may share and change it under the terms of the GNU General Public License, version 3 or (at your choice) any later version. It comes with no warranty.</source>
        <translation>Chompo ist freie Software: Du darfst es unter den Bedingungen der GNU General Public License, Version 3 oder (nach deiner Wahl) jeder späteren Version, weitergeben und verändern. Es wird ohne jede Gewährleistung bereitgestellt.</translation>
    </message>
    <message>
        <source>Developed using Qt %2 (%3 bit)&lt;br/&gt;</source>
        <translation>Entwickelt mit Qt %2 (%3 Bit)&lt;br/&gt;</translation>
    </message>
</context>
<context>
    <name>Client</name>
    <message>
        <source>%1 - Watching</source>
        <translation>%1 - Zuschauer</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Toggle Sound</source>
        <translation>Ton ein/aus</translation>
    </message>
    <message>
        <source>&amp;Sound</source>
        <translation>&amp;Ton</translation>
    </message>
    <message>
        <source>&amp;Ambient Sound</source>
        <translation>&amp;Hintergrundklang</translation>
    </message>
    <message>
        <source>Toggle Ambient Sound</source>
        <translation>Hintergrundklang ein/aus</translation>
    </message>
    <message>
        <source>&amp;New Game…</source>
        <translation>&amp;Neues Spiel…</translation>
    </message>
    <message>
        <source>C&amp;onnect</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>Di&amp;sconnect</source>
        <translation>Verbindung t&amp;rennen</translation>
    </message>
    <message>
        <source>Open Recording…</source>
        <translation>Aufzeichnung öffnen…</translation>
    </message>
    <message>
        <source>Player &amp;Name…</source>
        <translation>&amp;Spielername…</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Full Screen</source>
        <translation>&amp;Vollbild</translation>
    </message>
    <message>
        <source>&amp;Replay</source>
        <translation>&amp;Wiedergabe</translation>
    </message>
    <message>
        <source>Ab&amp;out</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Player Name</source>
        <translation>Spielername</translation>
    </message>
    <message>
        <source>The name the other players see:</source>
        <translation>Der Name, den die anderen Spieler sehen:</translation>
    </message>
    <message>
        <source>Open Recording</source>
        <translation>Aufzeichnung öffnen</translation>
    </message>
    <message>
        <source>Chompo recordings (*.chompo);;All files (*)</source>
        <translation>Chompo-Aufzeichnungen (*.chompo);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Cannot play the recording.
%1</source>
        <translation>Die Aufzeichnung lässt sich nicht abspielen.
%1</translation>
    </message>
    <message>
        <source>round %1 of %2, ×%3</source>
        <translation>Runde %1 von %2, ×%3</translation>
    </message>
    <message>
        <source>%1, over</source>
        <translation>%1, vorbei</translation>
    </message>
    <message>
        <source>%1, paused</source>
        <translation>%1, angehalten</translation>
    </message>
    <message>
        <source>%1 - Replay of %2: %3</source>
        <translation>%1 - Wiedergabe von %2: %3</translation>
    </message>
    <message>
        <source>Leave Full Screen</source>
        <translation>Vollbild verlassen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>How to &amp;Play</source>
        <translation>&amp;Spielanleitung</translation>
    </message>
    <message>
        <source>Sound is on</source>
        <translation>Ton ist an</translation>
    </message>
    <message>
        <source>Sound is off</source>
        <translation>Ton ist aus</translation>
    </message>
    <message>
        <source>Your name</source>
        <translation>Dein Name</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>address:port</source>
        <translation>Adresse:Port</translation>
    </message>
    <message>
        <source>file</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Show the game in the language &lt;code&gt; (de, en, es, fr) instead of the system&apos;s.</source>
        <translation>Das Spiel in der Sprache &lt;Code&gt; (de, en, es, fr) statt in der des Systems zeigen.</translation>
    </message>
    <message>
        <source>code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Displays this help.</source>
        <translation>Zeigt diese Hilfe an.</translation>
    </message>
    <message>
        <source>A recorded game to play, as with --replay.</source>
        <translation>Eine aufgezeichnete Partie zum Abspielen, wie mit --replay.</translation>
    </message>
    <message>
        <source>[file]</source>
        <translation>[Datei]</translation>
    </message>
    <message>
        <source>Open the connect dialog, offering &lt;address:port&gt;.</source>
        <translation>Den Verbindungsdialog mit &lt;Adresse:Port&gt; öffnen.</translation>
    </message>
    <message>
        <source>Play the recorded game &lt;file&gt;.</source>
        <translation>Die aufgezeichnete Partie &lt;Datei&gt; abspielen.</translation>
    </message>
</context>
<context>
    <name>ConnectDialog</name>
    <message>
        <source>endless</source>
        <translation>endlos</translation>
    </message>
    <message>
        <source>%1 rounds</source>
        <translation>%1 Runden</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Läuft</translation>
    </message>
    <message>
        <source>Full</source>
        <translation>Voll</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Wartet</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Server address:</source>
        <translation>Serveradresse:</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Players</source>
        <translation>Spieler</translation>
    </message>
    <message>
        <source>Round</source>
        <translation>Runde</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Your name:</source>
        <translation>Dein Name:</translation>
    </message>
    <message>
        <source>%1 of %2, %3 bots</source>
        <translation>%1 von %2, %3 Bots</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Serveradresse</translation>
    </message>
    <message>
        <source>The address and port of the game, for example 192.168.1.20:7321</source>
        <translation>Adresse und Port des Spiels, zum Beispiel 192.168.1.20:7321</translation>
    </message>
    <message>
        <source>Games on your network</source>
        <translation>Spiele in deinem Netzwerk</translation>
    </message>
    <message>
        <source>Choose a game to join it; greyed games have no seat left.</source>
        <translation>Wähle ein Spiel, um mitzuspielen; ausgegraute Spiele haben keinen Platz mehr frei.</translation>
    </message>
    <message>
        <source>Your network</source>
        <translation>Dein Netzwerk</translation>
    </message>
    <message>
        <source>Internet</source>
        <translation>Internet</translation>
    </message>
    <message>
        <source>Rejoin your seat</source>
        <translation>Zurück auf deinen Platz</translation>
    </message>
    <message>
        <source>Takes back the seat that %1 keeps for you.</source>
        <translation>Nimmt den Platz wieder ein, den %1 für dich freihält.</translation>
    </message>
</context>
<context>
    <name>FoodChainBar</name>
    <message>
        <source>Food chain:</source>
        <translation>Nahrungskette:</translation>
    </message>
    <message>
        <source>%1 You → eat %2 · run from %3</source>
        <translation>%1 Du → friss %2 · flieh vor %3</translation>
    </message>
    <message>
        <source>%1 You → eat %2</source>
        <translation>%1 Du → friss %2</translation>
    </message>
    <message>
        <source>%1 You → run from %2</source>
        <translation>%1 Du → flieh vor %2</translation>
    </message>
    <message>
        <source>%1 You → eat the points, beware of coloured blocks</source>
        <translation>%1 Du → friss die Punkte, hüte dich vor farbigen Blöcken</translation>
    </message>
    <message>
        <source>%1 → eats %2 · runs from %3</source>
        <translation>%1 → frisst %2 · flieht vor %3</translation>
    </message>
    <message>
        <source>%1 → eats %2</source>
        <translation>%1 → frisst %2</translation>
    </message>
    <message>
        <source>%1 → runs from %2</source>
        <translation>%1 → flieht vor %2</translation>
    </message>
    <message>
        <source>%1 → eats the points, beware of coloured blocks</source>
        <translation>%1 → frisst die Punkte, Vorsicht vor farbigen Blöcken</translation>
    </message>
</context>
<context>
    <name>GameEnding</name>
    <message>
        <source>The server was shut down</source>
        <translation>Der Server wurde beendet</translation>
    </message>
    <message>
        <source>Connection to the server was lost</source>
        <translation>Die Verbindung zum Server ist abgebrochen</translation>
    </message>
</context>
<context>
    <name>GameSession</name>
    <message>
        <source>The game has no seat and no place to watch left.</source>
        <translation>Im Spiel ist kein Platz mehr frei, weder zum Spielen noch zum Zuschauen.</translation>
    </message>
</context>
<context>
    <name>HowToPlayDialog</name>
    <message>
        <source>How to Play</source>
        <translation>Spielanleitung</translation>
    </message>
    <message>
        <source>&lt;h2&gt;How to Play&lt;/h2&gt;&lt;p&gt;Every player steers a figure through the maze. Each colour also has its shape, on its figure and on its blocks: red a disc, blue a triangle, green a square, yellow a star.&lt;/p&gt;</source>
        <translation>&lt;h2&gt;Spielanleitung&lt;/h2&gt;&lt;p&gt;Jeder Spieler steuert eine Figur durch das Labyrinth. Jede Farbe hat außerdem ihre Form, auf ihrer Figur und auf ihren Blöcken: Rot einen Kreis, Blau ein Dreieck, Grün ein Quadrat, Gelb einen Stern.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;The food chain&lt;/h3&gt;&lt;p&gt;%1&lt;/p&gt;&lt;p&gt;At the start of every round the figures are put in a new order, shown over the maze: each figure may eat the one after it, and the last one eats the first. So you hunt one figure and another one hunts you. Eat your prey and its points of the round are yours; the round ends there.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Die Nahrungskette&lt;/h3&gt;&lt;p&gt;%1&lt;/p&gt;&lt;p&gt;Zu Beginn jeder Runde bekommen die Figuren eine neue Reihenfolge, die über dem Labyrinth angezeigt wird: Jede Figur darf die nach ihr fressen, und die letzte frisst die erste. Du jagst also eine Figur, und eine andere jagt dich. Friss deine Beute, und ihre Punkte der Runde gehören dir; damit endet die Runde.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Points and bonus points&lt;/h3&gt;&lt;p&gt;%1 &amp;nbsp; %2&lt;/p&gt;&lt;p&gt;A point is worth 10, a bonus point 100. Bonus points come up now and then during a round. When no point is left, the round ends and everybody keeps the points of the round.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Punkte und Bonuspunkte&lt;/h3&gt;&lt;p&gt;%1 &amp;nbsp; %2&lt;/p&gt;&lt;p&gt;Ein Punkt zählt 10, ein Bonuspunkt 100. Bonuspunkte tauchen während einer Runde ab und zu auf. Ist kein Punkt mehr übrig, endet die Runde, und alle behalten ihre Punkte der Runde.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Coloured blocks&lt;/h3&gt;&lt;p&gt;%1 &amp;nbsp; %2&lt;/p&gt;&lt;p&gt;Now and then a wall block takes a player&apos;s colour for a while. That player&apos;s figure may pass through it; any other figure that enters it dies, and its points of the round go to the block&apos;s colour. A figure that dies or is eaten loses the points of that round.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Farbige Blöcke&lt;/h3&gt;&lt;p&gt;%1 &amp;nbsp; %2&lt;/p&gt;&lt;p&gt;Ab und zu nimmt ein Mauerblock für eine Weile die Farbe eines Spielers an. Die Figur dieses Spielers darf hindurchlaufen; jede andere Figur, die hineinläuft, stirbt, und ihre Punkte der Runde gehen an die Farbe des Blocks. Eine Figur, die stirbt oder gefressen wird, verliert ihre Punkte dieser Runde.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Keys&lt;/h3&gt;&lt;table cellpadding=&quot;3&quot;&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Arrow keys&lt;/b&gt; or &lt;b&gt;W A S D&lt;/b&gt;&lt;/td&gt;&lt;td&gt;steer your figure&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Ctrl+N&lt;/b&gt;&lt;/td&gt;&lt;td&gt;start a new game&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;F11&lt;/b&gt;&lt;/td&gt;&lt;td&gt;full screen; &lt;b&gt;Esc&lt;/b&gt; leaves it&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;F1&lt;/b&gt;&lt;/td&gt;&lt;td&gt;this page&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Ctrl+Q&lt;/b&gt;&lt;/td&gt;&lt;td&gt;quit&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;</source>
        <translation>&lt;h3&gt;Tasten&lt;/h3&gt;&lt;table cellpadding=&quot;3&quot;&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Pfeiltasten&lt;/b&gt; oder &lt;b&gt;W A S D&lt;/b&gt;&lt;/td&gt;&lt;td&gt;deine Figur steuern&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Strg+N&lt;/b&gt;&lt;/td&gt;&lt;td&gt;ein neues Spiel starten&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;F11&lt;/b&gt;&lt;/td&gt;&lt;td&gt;Vollbild; &lt;b&gt;Esc&lt;/b&gt; beendet es&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;F1&lt;/b&gt;&lt;/td&gt;&lt;td&gt;diese Seite&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;b&gt;Strg+Q&lt;/b&gt;&lt;/td&gt;&lt;td&gt;beenden&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Two players at one computer (New Game, &quot;Players on this computer: 2&quot;): the first steers with the arrow keys, the second with W A S D. Gamepads steer too, one per player.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Zwei Spieler an einem Computer (Neues Spiel, &quot;Spieler an diesem Computer: 2&quot;): der erste steuert mit den Pfeiltasten, der zweite mit W A S D. Auch Gamepads steuern, eines je Spieler.&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>InternetGamesTab</name>
    <message>
        <source>endless</source>
        <translation>endlos</translation>
    </message>
    <message>
        <source>%1 rounds</source>
        <translation>%1 Runden</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Läuft</translation>
    </message>
    <message>
        <source>Full</source>
        <translation>Voll</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Wartet</translation>
    </message>
    <message>
        <source>Hide full and running games</source>
        <translation>Volle und laufende Spiele ausblenden</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Players</source>
        <translation>Spieler</translation>
    </message>
    <message>
        <source>Round</source>
        <translation>Runde</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Ping</source>
        <translation>Ping</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>%1 of %2, %3 bots</source>
        <translation>%1 von %2, %3 Bots</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>%1, double-click to watch</source>
        <translation>%1, Doppelklick zum Zuschauen</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Seite %1 von %2</translation>
    </message>
    <message>
        <source>No game directory is set up.</source>
        <translation>Es ist kein Spielverzeichnis eingerichtet.</translation>
    </message>
    <message>
        <source>Asking the game directories…</source>
        <translation>Die Spielverzeichnisse werden gefragt…</translation>
    </message>
    <message>
        <source>No game directory answers. Check the connection to the internet.</source>
        <translation>Kein Spielverzeichnis antwortet. Prüfe die Verbindung zum Internet.</translation>
    </message>
    <message>
        <source>%1 of %2 game directories answered.</source>
        <translation>%1 von %2 Spielverzeichnissen haben geantwortet.</translation>
    </message>
    <message>
        <source>No games are listed.</source>
        <translation>Es sind keine Spiele verzeichnet.</translation>
    </message>
    <message>
        <source>Games on the Internet</source>
        <translation>Spiele im Internet</translation>
    </message>
    <message>
        <source>The games the game directories list, the nearest first</source>
        <translation>Die Spiele, die die Spielverzeichnisse aufführen, die nächsten zuerst</translation>
    </message>
</context>
<context>
    <name>InternetOutcome</name>
    <message>
        <source>Reachable from the internet at %1</source>
        <translation>Aus dem Internet erreichbar unter %1</translation>
    </message>
    <message>
        <source>Not reachable from the internet: no router answered. Is UPnP turned on in the router?</source>
        <translation>Aus dem Internet nicht erreichbar: Kein Router hat geantwortet. Ist UPnP im Router eingeschaltet?</translation>
    </message>
    <message>
        <source>Not reachable from the internet: the router refused to forward the game&apos;s port (%1).</source>
        <translation>Aus dem Internet nicht erreichbar: Der Router hat es abgelehnt, den Port des Spiels weiterzuleiten (%1).</translation>
    </message>
    <message>
        <source>Not reachable from the internet: the directory could not reach the game through the router.</source>
        <translation>Aus dem Internet nicht erreichbar: Das Spielverzeichnis konnte das Spiel durch den Router nicht erreichen.</translation>
    </message>
</context>
<context>
    <name>LobbyView</name>
    <message>
        <source>Start Now</source>
        <translation>Jetzt starten</translation>
    </message>
    <message>
        <source>Bots:</source>
        <translation>Bots:</translation>
    </message>
    <message>
        <source>Waiting for players</source>
        <translation>Warten auf Spieler</translation>
    </message>
    <message>
        <source>Easy</source>
        <translation>Leicht</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Hard</source>
        <translation>Schwer</translation>
    </message>
    <message>
        <source>Bots play the free seats from the first round.</source>
        <translation>Bots spielen die freien Plätze ab der ersten Runde.</translation>
    </message>
    <message>
        <source>Others join at %1</source>
        <translation>Andere treten bei unter %1</translation>
    </message>
    <message>
        <source>%1 (you)</source>
        <translation>%1 (du)</translation>
    </message>
    <message>
        <source>bot</source>
        <translation>Bot</translation>
    </message>
    <message>
        <source>free</source>
        <translation>frei</translation>
    </message>
</context>
<context>
    <name>LocalServer</name>
    <message>
        <source>The server program %1 is missing.</source>
        <translation>Das Serverprogramm %1 fehlt.</translation>
    </message>
    <message>
        <source>The server program %1 could not be started: %2</source>
        <translation>Das Serverprogramm %1 ließ sich nicht starten: %2</translation>
    </message>
    <message>
        <source>It ended with exit code %1.</source>
        <translation>Es endete mit dem Exit-Code %1.</translation>
    </message>
    <message>
        <source>It did not start a game within %1 seconds.</source>
        <translation>Es hat binnen %1 Sekunden kein Spiel gestartet.</translation>
    </message>
    <message>
        <source>The server program ended at once:
%1</source>
        <translation>Das Serverprogramm hat sich sofort beendet:
%1</translation>
    </message>
</context>
<context>
    <name>MainWidget</name>
    <message>
        <source>An error occurred while trying to create an ENet client host</source>
        <translation>Beim Anlegen des ENet-Client-Hosts ist ein Fehler aufgetreten</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Failed to connect to server</source>
        <translation>Verbindung zum Server fehlgeschlagen</translation>
    </message>
    <message>
        <source>Current:</source>
        <translation>Runde:</translation>
    </message>
    <message>
        <source>Total:</source>
        <translation>Gesamt:</translation>
    </message>
    <message>
        <source>Watching</source>
        <translation>Zuschauer</translation>
    </message>
    <message>
        <source>Connection interrupted…</source>
        <translation>Verbindung unterbrochen…</translation>
    </message>
    <message>
        <source>Rejoin</source>
        <translation>Wieder beitreten</translation>
    </message>
    <message>
        <source>The recording is cut off here.</source>
        <translation>Die Aufzeichnung bricht hier ab.</translation>
    </message>
    <message>
        <source>Game</source>
        <translation>Spiel</translation>
    </message>
    <message>
        <source>%1 points this round, %2 in the game</source>
        <translation>%1 Punkte in dieser Runde, %2 im Spiel</translation>
    </message>
</context>
<context>
    <name>MazeView</name>
    <message>
        <source>Maze</source>
        <translation>Labyrinth</translation>
    </message>
</context>
<context>
    <name>NewGameDialog</name>
    <message>
        <source>Coloured blocks</source>
        <translation>Farbige Blöcke</translation>
    </message>
    <message>
        <source>Let players on my network join</source>
        <translation>Spieler aus meinem Netzwerk mitspielen lassen</translation>
    </message>
    <message>
        <source>New Game</source>
        <translation>Neues Spiel</translation>
    </message>
    <message>
        <source>1 (alone)</source>
        <translation>1 (allein)</translation>
    </message>
    <message>
        <source>Endless</source>
        <translation>Endlos</translation>
    </message>
    <message>
        <source>Now and then a block takes a player&apos;s colour: any other figure that runs into it dies.</source>
        <translation>Ab und zu nimmt ein Block die Farbe eines Spielers an: Jede andere Figur, die hineinläuft, stirbt.</translation>
    </message>
    <message>
        <source>Others on your network find the game in their connect dialog. Otherwise only this computer can join.</source>
        <translation>Andere in deinem Netzwerk finden das Spiel in ihrem Verbindungsdialog. Sonst kann nur dieser Computer mitspielen.</translation>
    </message>
    <message>
        <source>Seats:</source>
        <translation>Plätze:</translation>
    </message>
    <message>
        <source>Bots:</source>
        <translation>Bots:</translation>
    </message>
    <message>
        <source>Rounds:</source>
        <translation>Runden:</translation>
    </message>
    <message>
        <source>Your name:</source>
        <translation>Dein Name:</translation>
    </message>
    <message>
        <source>Seats</source>
        <translation>Plätze</translation>
    </message>
    <message>
        <source>Bots</source>
        <translation>Bots</translation>
    </message>
    <message>
        <source>How many of the seats bots take</source>
        <translation>Wie viele der Plätze Bots einnehmen</translation>
    </message>
    <message>
        <source>Rounds</source>
        <translation>Runden</translation>
    </message>
    <message>
        <source>0 plays on until the players leave</source>
        <translation>Bei 0 geht das Spiel weiter, bis die Spieler gehen</translation>
    </message>
    <message>
        <source>Only this computer can join: bots play the other seats.</source>
        <translation>Nur dieser Computer kann beitreten: Bots spielen die anderen Plätze.</translation>
    </message>
    <message>
        <source>…and on the internet</source>
        <translation>…und im Internet</translation>
    </message>
    <message>
        <source>Asks your home router to forward the game&apos;s port and lists the game with the game directories, so that players anywhere can join.</source>
        <translation>Bittet deinen Router zu Hause, den Port des Spiels weiterzuleiten, und trägt das Spiel in die Spielverzeichnisse ein, damit Spieler von überall beitreten können.</translation>
    </message>
    <message>
        <source>Asking your router to let players on the internet in…</source>
        <translation>Der Router wird gebeten, Spieler aus dem Internet hereinzulassen…</translation>
    </message>
    <message>
        <source>2 (second one with W, A, S, D)</source>
        <translation>2 (der zweite mit W, A, S, D)</translation>
    </message>
    <message>
        <source>Players on this computer</source>
        <translation>Spieler an diesem Computer</translation>
    </message>
    <message>
        <source>Second player&apos;s name</source>
        <translation>Name des zweiten Spielers</translation>
    </message>
    <message>
        <source>Second player&apos;s name:</source>
        <translation>Name des zweiten Spielers:</translation>
    </message>
    <message>
        <source>Players on this computer:</source>
        <translation>Spieler an diesem Computer:</translation>
    </message>
</context>
<context>
    <name>PlayerNameField</name>
    <message>
        <source>Your name</source>
        <translation>Dein Name</translation>
    </message>
    <message>
        <source>The name the other players see, at most %1 characters</source>
        <translation>Der Name, den die anderen Spieler sehen, höchstens %1 Zeichen</translation>
    </message>
</context>
<context>
    <name>RecordedGame</name>
    <message>
        <source>%1 is too large to be a Chompo recording</source>
        <translation>%1 ist zu groß für eine Chompo-Aufzeichnung</translation>
    </message>
    <message>
        <source>%1: the recording&apos;s header names %2 seats</source>
        <translation>%1: Der Kopf der Aufzeichnung nennt %2 Plätze</translation>
    </message>
    <message>
        <source>%1: the recording holds no update of tick %2</source>
        <translation>%1: Die Aufzeichnung enthält keinen Stand für Takt %2</translation>
    </message>
    <message>
        <source>%1: the update of tick %2 is damaged</source>
        <translation>%1: Der Stand von Takt %2 ist beschädigt</translation>
    </message>
    <message>
        <source>%1: tick %2 holds more than one update</source>
        <translation>%1: Takt %2 enthält mehr als einen Stand</translation>
    </message>
    <message>
        <source>%1: a record after tick %2 is damaged</source>
        <translation>%1: Ein Eintrag nach Takt %2 ist beschädigt</translation>
    </message>
    <message>
        <source>%1 is cut off before its first round</source>
        <translation>%1 bricht vor der ersten Runde ab</translation>
    </message>
    <message>
        <source>%1 holds no round to play</source>
        <translation>%1 enthält keine Runde zum Abspielen</translation>
    </message>
</context>
<context>
    <name>ReplayControls</name>
    <message>
        <source>Speed ×&amp;0.5</source>
        <translation>Tempo ×&amp;0,5</translation>
    </message>
    <message>
        <source>Speed ×&amp;1</source>
        <translation>Tempo ×&amp;1</translation>
    </message>
    <message>
        <source>Speed ×&amp;2</source>
        <translation>Tempo ×&amp;2</translation>
    </message>
    <message>
        <source>Speed ×&amp;4</source>
        <translation>Tempo ×&amp;4</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>&amp;Next Round</source>
        <translation>&amp;Nächste Runde</translation>
    </message>
    <message>
        <source>P&amp;revious Round</source>
        <translation>&amp;Vorige Runde</translation>
    </message>
</context>
<context>
    <name>ResultsScreen</name>
    <message>
        <source>Play Again</source>
        <translation>Nochmal spielen</translation>
    </message>
    <message>
        <source>Leave</source>
        <translation>Verlassen</translation>
    </message>
    <message>
        <source>1st</source>
        <translation>1.</translation>
    </message>
    <message>
        <source>2nd</source>
        <translation>2.</translation>
    </message>
    <message>
        <source>3rd</source>
        <translation>3.</translation>
    </message>
    <message>
        <source>4th</source>
        <translation>4.</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>Platz</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Spieler</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Gesamt</translation>
    </message>
    <message>
        <source>Rounds won</source>
        <translation>Gewonnene Runden</translation>
    </message>
</context>
<context>
    <name>RoundGuide</name>
    <message>
        <source>%1 ran into a red block</source>
        <translation>%1 ist in einen roten Block gelaufen</translation>
    </message>
    <message>
        <source>%1 ran into a blue block</source>
        <translation>%1 ist in einen blauen Block gelaufen</translation>
    </message>
    <message>
        <source>%1 ran into a green block</source>
        <translation>%1 ist in einen grünen Block gelaufen</translation>
    </message>
    <message>
        <source>%1 ran into a yellow block</source>
        <translation>%1 ist in einen gelben Block gelaufen</translation>
    </message>
    <message>
        <source>%1 ran into a coloured block</source>
        <translation>%1 ist in einen farbigen Block gelaufen</translation>
    </message>
    <message>
        <source>%1 ate %2: +%3</source>
        <translation>%1 hat %2 gefressen: +%3</translation>
    </message>
    <message>
        <source>All points eaten</source>
        <translation>Alle Punkte gefressen</translation>
    </message>
    <message>
        <source>Round %1 of %2</source>
        <translation>Runde %1 von %2</translation>
    </message>
    <message>
        <source>Round %1</source>
        <translation>Runde %1</translation>
    </message>
</context>
<context>
    <name>SceneHolder</name>
    <message>
        <source>Waiting for other Players...</source>
        <translation>Warten auf weitere Spieler…</translation>
    </message>
    <message>
        <source>Watching</source>
        <translation>Zuschauer</translation>
    </message>
    <message>
        <source>Your Chompo: %1</source>
        <translation>Dein Chompo: %1</translation>
    </message>
    <message>
        <source>%1 &amp;nbsp;can eat %2</source>
        <translation>%1 &amp;nbsp;kann %2 fressen</translation>
    </message>
    <message>
        <source>You won!</source>
        <translation>Du hast gewonnen!</translation>
    </message>
    <message>
        <source>You lost!</source>
        <translation>Du hast verloren!</translation>
    </message>
</context>
<context>
    <name>ScoreModel</name>
    <message>
        <source>You won!</source>
        <translation>Du hast gewonnen!</translation>
    </message>
    <message>
        <source>%1 won!</source>
        <translation>Sieg für %1!</translation>
    </message>
    <message>
        <source> and </source>
        <translation> und </translation>
    </message>
    <message>
        <source>Player %1</source>
        <translation>Spieler %1</translation>
    </message>
    <message>
        <source>%1 (you)</source>
        <translation>%1 (du)</translation>
    </message>
    <message>
        <source>%1, red: %2 points this round, %3 in the game.</source>
        <translation>%1, rot: %2 Punkte in dieser Runde, %3 im Spiel.</translation>
    </message>
    <message>
        <source>%1, blue: %2 points this round, %3 in the game.</source>
        <translation>%1, blau: %2 Punkte in dieser Runde, %3 im Spiel.</translation>
    </message>
    <message>
        <source>%1, green: %2 points this round, %3 in the game.</source>
        <translation>%1, grün: %2 Punkte in dieser Runde, %3 im Spiel.</translation>
    </message>
    <message>
        <source>%1, yellow: %2 points this round, %3 in the game.</source>
        <translation>%1, gelb: %2 Punkte in dieser Runde, %3 im Spiel.</translation>
    </message>
    <message>
        <source>You lost!</source>
        <translation>Du hast verloren!</translation>
    </message>
</context>
<context>
    <name>ServerAddress</name>
    <message>
        <source>Invalid Syntax.
Use: &lt;address&gt;:&lt;port&gt;</source>
        <translation>Ungültige Schreibweise.
So geht es: &lt;Adresse&gt;:&lt;Port&gt;</translation>
    </message>
    <message>
        <source>Invalid port number. Must be between 1 and 65535</source>
        <translation>Ungültige Portnummer. Sie muss zwischen 1 und 65535 liegen</translation>
    </message>
</context>
<context>
    <name>StartPanel</name>
    <message>
        <source>Chompo</source>
        <translation>Chompo</translation>
    </message>
    <message>
        <source>Start a game of your own, or join one on your network.</source>
        <translation>Starte ein eigenes Spiel oder spiel bei einem in deinem Netzwerk mit.</translation>
    </message>
    <message>
        <source>New Game…</source>
        <translation>Neues Spiel…</translation>
    </message>
    <message>
        <source>Connect…</source>
        <translation>Verbinden…</translation>
    </message>
    <message>
        <source>Red figure, a disc</source>
        <translation>Rote Figur, ein Kreis</translation>
    </message>
    <message>
        <source>Blue figure, a triangle</source>
        <translation>Blaue Figur, ein Dreieck</translation>
    </message>
    <message>
        <source>Green figure, a square</source>
        <translation>Grüne Figur, ein Quadrat</translation>
    </message>
    <message>
        <source>Yellow figure, a star</source>
        <translation>Gelbe Figur, ein Stern</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Start a game on this computer, with bots in the empty seats</source>
        <translation>Starte ein Spiel auf diesem Computer, mit Bots auf den freien Plätzen</translation>
    </message>
    <message>
        <source>Join a game on your network or at an address</source>
        <translation>Tritt einem Spiel in deinem Netzwerk oder unter einer Adresse bei</translation>
    </message>
    <message>
        <source>Rejoin your seat</source>
        <translation>Zurück auf deinen Platz</translation>
    </message>
</context>
</TS>
