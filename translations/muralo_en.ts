<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>AnswerCommandLine</name>
    <message>
        <source>%1: 不明な引数です: &apos;%2&apos;</source>
        <translation>%1: unknown argument &apos;%2&apos;</translation>
    </message>
</context>
<context>
    <name>ApplyWallpaper</name>
    <message>
        <source>壁紙を表示することが出来ません</source>
        <translation>The wallpaper cannot be shown.</translation>
    </message>
</context>
<context>
    <name>BuildFileList</name>
    <message>
        <source>壁紙ファイルがありません</source>
        <translation>There are no wallpaper files.</translation>
    </message>
    <message>
        <source>壁紙ファイルがバッファサイズを越えました&#x3000;バッファへの格納を中断します</source>
        <translation>There are more wallpaper files than the buffer holds. The list stops here.</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>操作(&amp;K)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>参照(&amp;B)...</source>
        <translation>&amp;Browse...</translation>
    </message>
    <message>
        <source>ｽﾗｲﾄﾞｼｮｰ(&amp;S)</source>
        <translation>&amp;Slideshow</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>ｵﾌﾟｼｮﾝ(&amp;O)</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>環境設定(&amp;E)...</source>
        <translation>&amp;Settings...</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報(&amp;A)...</source>
        <translation>&amp;About MURALO...</translation>
    </message>
    <message>
        <source>ＭＵＲＡＬＯ</source>
        <translation>MURALO</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>ｽﾗｲﾄﾞｼｮｰ</source>
        <translation>Slideshow</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>すべてのモニターに設定(&amp;A)</source>
        <translation>Set on &amp;All Monitors</translation>
    </message>
    <message>
        <source>モニター %1 に設定 (%2, %3×%4)</source>
        <translation>Set on Monitor %1 (%2, %3×%4)</translation>
    </message>
</context>
<context>
    <name>Form2</name>
    <message>
        <source>このプログラムは壁紙ファイルをイメージから選択することができます</source>
        <extracomment>Broken into two lines of at most 34 letters, at a blank where there is one.</extracomment>
        <translation>With this program you choose a wallpaper file by its picture.</translation>
    </message>
    <message>
        <source>制作&#x3000;ＭＵＲＡＬＯ&#x3000;開発チーム&#x3000;&#x3000;</source>
        <extracomment>Ends in four letters of blanks, which its width leaves out.</extracomment>
        <translation>Made by the MURALO team    </translation>
    </message>
    <message>
        <source>ＭＵＲＡＬＯについて</source>
        <translation>About MURALO</translation>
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
        <translation>The drive is not ready.</translation>
    </message>
    <message>
        <source>すべての画像</source>
        <translation>All pictures</translation>
    </message>
    <message>
        <source>ビットマップ</source>
        <translation>Bitmaps</translation>
    </message>
    <message>
        <source>参照ディレクトリの指定</source>
        <translation>Choose the Picture Directory</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ドライブ(&amp;V):</source>
        <translation>Dri&amp;ves:</translation>
    </message>
    <message>
        <source>ディレクトリ(&amp;D):</source>
        <translation>&amp;Directories:</translation>
    </message>
    <message>
        <source>ファイルの種類(&amp;T):</source>
        <translation>List files of &amp;type:</translation>
    </message>
</context>
<context>
    <name>Form4</name>
    <message>
        <source>次回ｼｽﾃﾑ起動時にも表示 </source>
        <translation>Show it again at next login </translation>
    </message>
    <message>
        <source>ﾗﾝﾀﾞﾑに表示 </source>
        <translation>Random order </translation>
    </message>
    <message>
        <source>ｽﾗｲﾄﾞｼｮｰをﾘﾋﾟｰﾄして表示 </source>
        <translation>Repeat the slideshow </translation>
    </message>
    <message>
        <source>環境設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>表示するｲﾒｰｼﾞ数</source>
        <translation>Images per page</translation>
    </message>
    <message>
        <source>ｽﾗｲﾄﾞｼｮｰ表示間隔 </source>
        <translation>Seconds per slide </translation>
    </message>
    <message>
        <source>壁紙の配置(&amp;P):</source>
        <translation>Wallpaper &amp;placement:</translation>
    </message>
    <message>
        <source>ページ幅に合わせる</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>ページ縦幅に合わせる</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>拡大して表示</source>
        <translation>Stretch</translation>
    </message>
    <message>
        <source>並べて表示</source>
        <translation>Tile</translation>
    </message>
    <message>
        <source>中央に表示</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>スパン</source>
        <translation>Span</translation>
    </message>
    <message>
        <source>画像の縦横比を保って表示 </source>
        <translation>Keep the picture&apos;s proportions </translation>
    </message>
</context>
<context>
    <name>Form5</name>
    <message>
        <source>スライドショー</source>
        <translation>Slideshow</translation>
    </message>
</context>
<context>
    <name>RecordWallpaper</name>
    <message>
        <source>WIN.INIを書き換えることが出来ません</source>
        <translation>WIN.INI cannot be rewritten.</translation>
    </message>
</context>
<context>
    <name>ReportNoDisplay</name>
    <message>
        <source>ディスプレイに接続できません (X11 も Wayland も見つかりません)</source>
        <translation>cannot connect to a display (neither X11 nor Wayland is reachable)</translation>
    </message>
</context>
<context>
    <name>SaveSettings</name>
    <message>
        <source>環境設定を初期化ファイルに保存できませんでした</source>
        <translation>The settings could not be saved to the initialization file.</translation>
    </message>
</context>
<context>
    <name>ShowErrorMessage</name>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>StartUp</name>
    <message>
        <source>ＭＳ−Ｗｉｎｄｏｗｓ&#x3000;バージョン３．１専用です</source>
        <translation>This program runs on MS-Windows version 3.1 only.</translation>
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
        <translation>Usage: muralo [-h | --help | --version]
Choose the desktop wallpaper by looking at the pictures. Without an option the program
opens its window.

  -h, --help     show this text and exit
      --version  show the version and exit

The language follows LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in that order; MURALO_LANGUAGE
or Language= in the [Environment] section of MURALO.INI chooses another (for example ja, en).
</translation>
    </message>
</context>
<context>
    <name>muralo-restore</name>
    <message>
        <source>壁紙を表示することが出来ません</source>
        <translation>the wallpaper cannot be shown</translation>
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
        <translation>Usage: muralo-restore [-h | --help | --version]
Shows the wallpaper that MURALO recorded in WIN.INI ([Desktop] Wallpaper, and a monitor&apos;s
own picture under Wallpaper.&lt;monitor&gt;) again, on desktops that forget it when the session
ends (the bare X server, sway, other wlroots compositors). It is started at login by its
autostart entry and does nothing where the desktop keeps the wallpaper itself.

  -h, --help     show this text and exit
      --version  show the version and exit
</translation>
    </message>
</context>
</TS>
