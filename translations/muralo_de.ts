<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="ja">
<context>
    <name>AnswerCommandLine</name>
    <message>
        <source>%1: 不明な引数です: &apos;%2&apos;</source>
        <translation>%1: unbekanntes Argument &apos;%2&apos;</translation>
    </message>
</context>
<context>
    <name>ApplyWallpaper</name>
    <message>
        <source>壁紙を表示することが出来ません</source>
        <translation>Das Hintergrundbild kann nicht angezeigt werden.</translation>
    </message>
</context>
<context>
    <name>BuildFileList</name>
    <message>
        <source>壁紙ファイルがありません</source>
        <translation>Es gibt keine Hintergrundbilder.</translation>
    </message>
    <message>
        <source>壁紙ファイルがバッファサイズを越えました&#x3000;バッファへの格納を中断します</source>
        <translation>Es gibt mehr Hintergrundbilder, als der Puffer fasst. Die Liste endet hier.</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>操作(&amp;K)</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>参照(&amp;B)...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>ｽﾗｲﾄﾞｼｮｰ(&amp;S)</source>
        <translation>Dia&amp;show</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>ｵﾌﾟｼｮﾝ(&amp;O)</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>環境設定(&amp;E)...</source>
        <translation>&amp;Einstellungen...</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟ(&amp;H)</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報(&amp;A)...</source>
        <translation>Ü&amp;ber MURALO...</translation>
    </message>
    <message>
        <source>ＭＵＲＡＬＯ</source>
        <translation>MURALO</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>ｽﾗｲﾄﾞｼｮｰ</source>
        <translation>Diashow</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>すべてのモニターに設定(&amp;A)</source>
        <translation>Auf &amp;allen Bildschirmen</translation>
    </message>
    <message>
        <source>モニター %1 に設定 (%2, %3×%4)</source>
        <translation>Auf Bildschirm %1 (%2, %3×%4)</translation>
    </message>
</context>
<context>
    <name>Form2</name>
    <message>
        <source>このプログラムは壁紙ファイルをイメージから選択することができます</source>
        <extracomment>Broken into two lines of at most 34 letters, at a blank where there is one.</extracomment>
        <translation>Wählen Sie Ihr Hintergrundbild nach seinem Aussehen.</translation>
    </message>
    <message>
        <source>制作&#x3000;ＭＵＲＡＬＯ&#x3000;開発チーム&#x3000;&#x3000;</source>
        <extracomment>Ends in four letters of blanks, which its width leaves out.</extracomment>
        <translation>Vom MURALO-Team    </translation>
    </message>
    <message>
        <source>ＭＵＲＡＬＯについて</source>
        <translation>Über MURALO</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Version %1 </source>
        <translation>Version %1 </translation>
    </message>
    <message>
        <source>ＭＵＲＡＬＯ </source>
        <translation>MURALO </translation>
    </message>
</context>
<context>
    <name>Form3</name>
    <message>
        <source>ドライブの準備ができていません</source>
        <translation>Das Laufwerk ist nicht bereit.</translation>
    </message>
    <message>
        <source>すべての画像</source>
        <translation>Alle Bilder</translation>
    </message>
    <message>
        <source>ビットマップ</source>
        <translation>Bitmaps</translation>
    </message>
    <message>
        <source>参照ディレクトリの指定</source>
        <translation>Bildordner wählen</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Abbruch</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ドライブ(&amp;V):</source>
        <translation>&amp;Laufwerke:</translation>
    </message>
    <message>
        <source>ディレクトリ(&amp;D):</source>
        <translation>&amp;Verzeichnisse:</translation>
    </message>
    <message>
        <source>ファイルの種類(&amp;T):</source>
        <translation>Datei&amp;typ:</translation>
    </message>
</context>
<context>
    <name>Form4</name>
    <message>
        <source>次回ｼｽﾃﾑ起動時にも表示 </source>
        <translation>Nach der Anmeldung wieder zeigen </translation>
    </message>
    <message>
        <source>ﾗﾝﾀﾞﾑに表示 </source>
        <translation>Zufällige Reihenfolge </translation>
    </message>
    <message>
        <source>ｽﾗｲﾄﾞｼｮｰをﾘﾋﾟｰﾄして表示 </source>
        <translation>Diashow wiederholen </translation>
    </message>
    <message>
        <source>環境設定</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Abbruch</translation>
    </message>
    <message>
        <source>表示するｲﾒｰｼﾞ数</source>
        <translation>Bilder pro Seite</translation>
    </message>
    <message>
        <source>ｽﾗｲﾄﾞｼｮｰ表示間隔 </source>
        <translation>Sekunden pro Bild </translation>
    </message>
    <message>
        <source>壁紙の配置(&amp;P):</source>
        <translation>&amp;Platzierung des Bildes:</translation>
    </message>
    <message>
        <source>ページ幅に合わせる</source>
        <translation>Ausfüllen</translation>
    </message>
    <message>
        <source>ページ縦幅に合わせる</source>
        <translation>Anpassen</translation>
    </message>
    <message>
        <source>拡大して表示</source>
        <translation>Strecken</translation>
    </message>
    <message>
        <source>並べて表示</source>
        <translation>Kacheln</translation>
    </message>
    <message>
        <source>中央に表示</source>
        <translation>Zentrieren</translation>
    </message>
    <message>
        <source>スパン</source>
        <translation>Bildschirmübergreifend</translation>
    </message>
    <message>
        <source>画像の縦横比を保って表示 </source>
        <translation>Seitenverhältnis beibehalten </translation>
    </message>
</context>
<context>
    <name>Form5</name>
    <message>
        <source>スライドショー</source>
        <translation>Diashow</translation>
    </message>
</context>
<context>
    <name>RecordWallpaper</name>
    <message>
        <source>WIN.INIを書き換えることが出来ません</source>
        <translation>WIN.INI kann nicht geändert werden.</translation>
    </message>
</context>
<context>
    <name>ReportNoDisplay</name>
    <message>
        <source>ディスプレイに接続できません (X11 も Wayland も見つかりません)</source>
        <translation>keine Verbindung zu einem Bildschirm (weder X11 noch Wayland erreichbar)</translation>
    </message>
</context>
<context>
    <name>SaveSettings</name>
    <message>
        <source>環境設定を初期化ファイルに保存できませんでした</source>
        <translation>Die Einstellungen konnten nicht in der Initialisierungsdatei gespeichert werden.</translation>
    </message>
</context>
<context>
    <name>ShowErrorMessage</name>
    <message>
        <source>エラー</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>StartUp</name>
    <message>
        <source>ＭＳ−Ｗｉｎｄｏｗｓ&#x3000;バージョン３．１専用です</source>
        <translation>Dieses Programm läuft nur unter MS-Windows Version 3.1.</translation>
    </message>
</context>
<context>
    <name>muralo</name>
    <message>
        <source>使い方: muralo [-h | --help | --version]
壁紙ファイルを画像で見て選び、デスクトップの壁紙にします。引数なしで起動すると
ウィンドウを開きます。

  -h, --help     この説明を表示して終了します
      --version  バージョンを表示して終了します

言語は LANGUAGE、LC_ALL、LC_MESSAGES、LANG の順に決まります。MURALO_LANGUAGE
または MURALO.INI の [Environment] Language= で指定することもできます (例: ja、en)。
</source>
        <translation>Aufruf: muralo [-h | --help | --version]
Wählen Sie das Hintergrundbild des Desktops nach den Bildern aus. Ohne Option öffnet das
Programm sein Fenster.

  -h, --help     diese Hilfe zeigen und beenden
      --version  die Version zeigen und beenden

Die Sprache folgt LANGUAGE, LC_ALL, LC_MESSAGES und LANG, in dieser Reihenfolge;
MURALO_LANGUAGE oder Language= im Abschnitt [Environment] von MURALO.INI wählt eine andere
(zum Beispiel ja, en).
</translation>
    </message>
</context>
<context>
    <name>muralo-restore</name>
    <message>
        <source>壁紙を表示することが出来ません</source>
        <translation>das Hintergrundbild kann nicht angezeigt werden</translation>
    </message>
    <message>
        <source>使い方: muralo-restore [-h | --help | --version]
MURALO が WIN.INI に記録した壁紙 ([Desktop] Wallpaper と、モニターごとの
Wallpaper.&lt;モニター&gt;) を、セッションが終わると壁紙を忘れるデスクトップ (X サーバー
だけのセッション、sway、その他の wlroots コンポジター) でもう一度表示します。
ログイン時に自動起動のエントリーから起動され、壁紙を自分で覚えているデスクトップ
では何もしません。

  -h, --help     この説明を表示して終了します
      --version  バージョンを表示して終了します
</source>
        <translation>Aufruf: muralo-restore [-h | --help | --version]
Zeigt das Hintergrundbild, das MURALO in WIN.INI vermerkt hat ([Desktop] Wallpaper und das
eigene Bild eines Bildschirms unter Wallpaper.&lt;Bildschirm&gt;), auf Desktops wieder, die es mit
dem Ende der Sitzung vergessen (der bloße X-Server, sway, andere wlroots-Compositoren). Es
wird bei der Anmeldung von seinem Autostart-Eintrag gestartet und tut nichts, wo der Desktop
das Hintergrundbild selbst behält.

  -h, --help     diese Hilfe zeigen und beenden
      --version  die Version zeigen und beenden
</translation>
    </message>
</context>
</TS>
